/*
 * Receives an upload into a randomly named temporary file in a checked receive folder and renames
 * it into place on commit. ReceiveFolder validates the folder and keeps it with a trailing
 * backslash; UploadFile buffers bytes, Flush passes them to Target, and CommitAs flushes, syncs,
 * closes and moves the file. Until CommitAs succeeds, destroying the UploadFile deletes the
 * temporary file.
 */
#include "host/upload_file.h"

#include <windows.h>

#include <random>

#include "host/local_path.h"
#include "host/system_error.h"
#include "host/windows/unique_handle.h"
#include "host/windows/utf16.h"
#include "host/windows/windows_error.h"

namespace quillbox {
namespace {

constexpr int kCreateAttempts = 100;

std::wstring RandomSuffix() {
  static constexpr wchar_t kAlphabet[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;  // the system's random source (rand_s)
  // std::size counts the terminating null, so the bound is size minus two: indices 0 to 61 over
  // the 62 letters and digits.
  std::uniform_int_distribution<size_t> pick(0, std::size(kAlphabet) - 2);
  std::wstring suffix;
  for (int i = 0; i < 6; ++i) suffix += kAlphabet[pick(random)];
  return suffix;
}

}  // namespace

struct ReceiveFolder::Handle {
  std::wstring folder;  // ends in "\"
};

ReceiveFolder::ReceiveFolder(std::string_view baseDir) : handle_(std::make_unique<Handle>()) {
  if (baseDir.empty()) throw SystemError("no receive folder set", ENOENT);
  if (!IsAbsolutePath(baseDir)) throw SystemError("receive folder not absolute", ENOENT);
  const std::string path(baseDir);
  handle_->folder = ToUtf16OrThrow(path);
  // A backslash is added only when absent, so "D:\in" and "D:\in\" both store "D:\in\", and names
  // are later appended directly.
  if (!IsPathDelimiter(path.back())) handle_->folder += L'\\';
  const DWORD attributes = GetFileAttributesW(handle_->folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) throw WindowsError("open receive folder " + path);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    throw WindowsError("open receive folder " + path, ERROR_DIRECTORY);
  }
}

ReceiveFolder::~ReceiveFolder() = default;

// The temporary file, created without sharing; deleted by its destructor unless it has been
// moved into place.
struct UploadFile::Target {
  explicit Target(const std::wstring& receiveFolder) : folder(receiveFolder) {
    for (int attempt = 0; attempt < kCreateAttempts && !file; ++attempt) {
      // Each attempt draws a fresh six-character suffix; only ERROR_FILE_EXISTS retries, any other
      // failure throws at once, and 100 collisions throw ERROR_FILE_EXISTS.
      tempPath = folder + std::wstring(kUploadTempPrefix.begin(), kUploadTempPrefix.end()) +
                 RandomSuffix();
      // CREATE_NEW: never an existing file.
      file.Reset(CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!file && GetLastError() != ERROR_FILE_EXISTS) {
        throw WindowsError("create " + ToUtf8(tempPath));
      }
    }
    if (!file) throw WindowsError("create " + ToUtf8(tempPath), ERROR_FILE_EXISTS);
  }
  ~Target() {
    // Once committed the file lives under its final name, so nothing is deleted.
    if (committed || tempPath.empty()) return;
    file.Reset();  // a file held without sharing cannot be deleted
    DeleteFileW(tempPath.c_str());
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  void WriteAll(const char* data, size_t size) {
    while (size > 0) {
      // WriteFile takes a DWORD count, so writes go in pieces of at most 1 << 30 bytes: 3 GiB
      // pending becomes three 1 GiB writes.
      const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
      DWORD wrote = 0;
      if (!WriteFile(file.Get(), data, piece, &wrote, nullptr)) {
        throw WindowsError("write " + ToUtf8(tempPath));
      }
      // A successful call that wrote nothing would loop forever; it is reported as a full disk.
      if (wrote == 0) throw WindowsError("write " + ToUtf8(tempPath), ERROR_DISK_FULL);
      data += wrote;
      size -= wrote;
    }
  }

  std::wstring folder;
  std::wstring tempPath;
  UniqueHandle file;
  bool committed = false;
};

UploadFile::UploadFile(const ReceiveFolder& folder)
    : buffer_(std::make_unique<char[]>(kBufferSize)),
      target_(std::make_unique<Target>(folder.Get().folder)) {}

UploadFile::~UploadFile() = default;

void UploadFile::Flush() {
  target_->WriteAll(buffer_.get(), buffered_);
  buffered_ = 0;
}

void UploadFile::CommitAs(const std::string& name) {
  Flush();
  buffer_.reset();
  Target& target = *target_;
  // The bytes are forced to disk before the rename, so the final name is not given to a file whose
  // data is still cached.
  if (!FlushFileBuffers(target.file.Get())) throw WindowsError("flush " + ToUtf8(target.tempPath));
  target.file.Reset();  // moving needs the file closed
  const std::wstring destination = target.folder + ToUtf16OrThrow(name);
  // An existing file called name is replaced; if the move fails, committed stays false and the
  // Target destructor deletes the temporary file.
  if (!MoveFileExW(target.tempPath.c_str(), destination.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    throw WindowsError("move " + ToUtf8(target.tempPath) + " to " + name);
  }
  target.committed = true;
}

}  // namespace quillbox
