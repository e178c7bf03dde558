/*
 * Windows file queries on UTF-8 paths converted to UTF-16. A path that does not convert counts as
 * absent: IsFolder and PathExists give false, FileVersionOf gives nullopt, and RemoveFile reports
 * success. A file's version is its volume serial, its file index and its last-write time.
 */
#include "host/file_system.h"

#include <windows.h>

#include "host/windows/unique_handle.h"
#include "host/windows/utf16.h"
#include "host/windows/windows_error.h"

namespace quillbox {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // FILETIME counts 100 ns

}  // namespace

bool IsFolder(const std::string& path) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return false;
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool PathExists(const std::string& path) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return false;
  if (GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  const DWORD error = GetLastError();
  // Only not-found errors mean the path is absent; errors such as access denied throw.
  if (IsNotFoundError(error)) return false;
  throw WindowsError("look for " + path, error);
}

bool RemoveFile(const std::string& path) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return true;
  // A file that is already gone counts as removed.
  return DeleteFileW(wide->c_str()) || IsNotFoundError(GetLastError());
}

std::optional<FileVersion> FileVersionOf(const std::string& path) {
  const std::optional<std::wstring> wide = ToUtf16(path);
  if (!wide) return std::nullopt;
  // No access asked, every kind of sharing allowed: this only reads what identifies the file.
  const UniqueHandle file(CreateFileW(wide->c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  // Any failure to open the file or read its information gives nullopt rather than an error.
  if (!file || !GetFileInformationByHandle(file.Get(), &info)) return std::nullopt;
  // Joins the two 32-bit halves of the FILETIME into one count of 100 ns ticks.
  const std::int64_t written = static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
      info.ftLastWriteTime.dwLowDateTime);
  // The tick count is split into whole seconds and nanoseconds: 25,000,005 ticks become 2 seconds
  // and 5,000,005 × 100 = 500,000,500 ns.
  return FileVersion{info.dwVolumeSerialNumber,
                     (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                     written / kTicksPerSecond, (written % kTicksPerSecond) * 100};
}

}  // namespace quillbox
