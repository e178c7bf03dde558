/*
 * Reads files whole or by prefix, and replaces a file by writing a temporary file beside it and
 * renaming it over the original. OpenForReading and ReadInto serve both readers; TemporaryFile
 * owns the new file and deletes it on every exit until Keep marks the rename done.
 * ReplaceWholeFile writes, flushes, closes and moves, in that order.
 */
#include "host/whole_file.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

#include "host/windows/unique_handle.h"
#include "host/windows/utf16.h"
#include "host/windows/windows_error.h"

namespace quillbox {
namespace {

UniqueHandle OpenForReading(const std::string& path) {
  return UniqueHandle(CreateFileW(ToUtf16OrThrow(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Appends up to limit bytes of the file to out.
void ReadInto(HANDLE file, const std::string& path, std::string& out, size_t limit) {
  char buffer[8192];
  while (out.size() < limit) {
    DWORD got = 0;
    // Each read asks for the smaller of the buffer and what is left below limit:
    // ReadFilePrefix(path, 10000) reads 8192, then 1808 bytes.
    const DWORD want = static_cast<DWORD>(std::min(sizeof buffer, limit - out.size()));
    if (!ReadFile(file, buffer, want, &got, nullptr)) throw WindowsError("read " + path);
    // A successful read of zero bytes means end of file, so a short file yields fewer than limit
    // bytes.
    if (got == 0) return;
    out.append(buffer, got);
  }
}

// Removes the temporary file unless it has been moved into place.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& besidePath) {
    static std::atomic<unsigned> counter{0};
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts && !file_; ++attempt) {
      // Names join the process id with a counter shared by all threads, such as "a.txt.tmp-4120-0"
      // then "a.txt.tmp-4120-1", so threads of one process never try the same name.
      path_ = besidePath + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(counter++);
      wide_ = ToUtf16OrThrow(path_);
      file_.Reset(CreateFileW(wide_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
      // Only a name collision moves on to the next number; any other failure stops, and the throw
      // below reports it.
      if (!file_ && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (!file_) throw WindowsError("create a temporary file beside " + besidePath);
  }
  ~TemporaryFile() {
    if (kept_) return;
    file_.Reset();
    DeleteFileW(wide_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  HANDLE Get() const { return file_.Get(); }
  const std::string& Path() const { return path_; }
  const std::wstring& WidePath() const { return wide_; }
  void Close() { file_.Reset(); }
  void Keep() { kept_ = true; }

 private:
  UniqueHandle file_;
  std::string path_;
  std::wstring wide_;
  bool kept_ = false;
};

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path) {
  const UniqueHandle file = OpenForReading(path);
  if (!file) {
    const DWORD error = GetLastError();
    // Only a missing file yields nothing; every other failure, a missing folder included, throws.
    if (error == ERROR_FILE_NOT_FOUND) return std::nullopt;
    throw WindowsError("open " + path, error);
  }
  std::string contents;
  ReadInto(file.Get(), path, contents, std::string().max_size());
  return contents;
}

std::string ReadFilePrefix(const std::string& path, std::size_t size) {
  const UniqueHandle file = OpenForReading(path);
  if (!file) throw WindowsError("open " + path);
  std::string bytes;
  ReadInto(file.Get(), path, bytes, size);
  return bytes;
}

void ReplaceWholeFile(const std::string& path, std::string_view contents) {
  TemporaryFile temporary(path);
  while (!contents.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(contents.size(), 1u << 30));
    DWORD wrote = 0;
    if (!WriteFile(temporary.Get(), contents.data(), piece, &wrote, nullptr) || wrote == 0) {
      throw WindowsError("write " + temporary.Path());
    }
    contents.remove_prefix(wrote);
  }
  if (!FlushFileBuffers(temporary.Get())) throw WindowsError("flush " + temporary.Path());
  // The handle is closed before the move, as the file is held open without sharing.
  temporary.Close();
  if (!MoveFileExW(temporary.WidePath().c_str(), ToUtf16OrThrow(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw WindowsError("replace " + path);
  }
  temporary.Keep();
}

}  // namespace quillbox
