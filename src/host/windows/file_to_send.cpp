#include "host/file_to_send.h"

#include <fcntl.h>
#include <windows.h>

#include "host/windows/unique_handle.h"
#include "host/windows/utf16.h"
#include "host/windows/windows_error.h"

namespace quillbox {

std::optional<FileToSend> OpenFileForSending(const std::string& path, SendSharing sharing) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return std::nullopt;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  // No sharing: while the file is sent, no other program can write, truncate or delete it, and
  // a file another program holds open is not sent at all.
  const DWORD shareMode = sharing == SendSharing::kDeleteOnly ? FILE_SHARE_DELETE : 0;
  UniqueHandle file(CreateFileW(wide->c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    if (IsNotFoundError(error)) return std::nullopt;  // gone since it was looked at
    throw WindowsError("open " + path, error);
  }
  // Anything but a file on a disk (a pipe, a console, a device) is no file to send.
  if (GetFileType(file.Get()) != FILE_TYPE_DISK) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.Get(), &info)) throw WindowsError("stat " + path);
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return std::nullopt;
  const std::uint64_t size =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return FileToSend{DescriptorOf(std::move(file), _O_RDONLY | _O_BINARY), size};
}

}  // namespace quillbox
