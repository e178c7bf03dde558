#include "host/upload_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "host/system_error.h"
#include "host/unique_fd.h"

namespace quillbox {
namespace {

constexpr int kCreateAttempts = 100;
constexpr std::uint64_t kWriteBehind = 8 * 1024 * 1024;

std::string RandomSuffix() {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
    throw SystemError("getrandom");
  std::string suffix;
  for (const unsigned char byte : random) suffix += kAlphabet[byte % (sizeof kAlphabet - 1)];
  return suffix;
}

}  // namespace

struct ReceiveFolder::Handle {
  UniqueFd folder;
};

ReceiveFolder::ReceiveFolder(std::string_view baseDir) : handle_(std::make_unique<Handle>()) {
  if (baseDir.empty()) throw SystemError("no receive folder set", ENOENT);
  if (baseDir.front() != '/') throw SystemError("receive folder not absolute", ENOENT);
  const std::string path(baseDir);
  handle_->folder.Reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!handle_->folder) throw SystemError("open receive folder " + path);
}

ReceiveFolder::~ReceiveFolder() = default;

// The hidden file; removed by its destructor unless it has been renamed into place.
struct UploadFile::Target {
  explicit Target(int folderFd) : folder(folderFd) {
    for (int attempt = 0; attempt < kCreateAttempts && !file; ++attempt) {
      tempName = std::string(kUploadTempPrefix) + RandomSuffix();
      // O_EXCL: never an existing file, never through a symbolic link. 0666 minus the umask, as
      // any newly created file.
      file.Reset(::openat(folder, tempName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
      if (!file && errno != EEXIST) throw SystemError("create " + tempName);
    }
    if (!file) throw SystemError("create " + tempName, EEXIST);
  }
  ~Target() {
    if (!committed && file) ::unlinkat(folder, tempName.c_str(), 0);
  }
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  void WriteAll(const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
      const ssize_t wrote = ::write(file.Get(), data + done, size - done);
      if (wrote < 0) {
        if (errno == EINTR) continue;
        throw SystemError("write " + tempName);
      }
      if (wrote == 0) throw SystemError("write " + tempName, ENOSPC);
      done += static_cast<size_t>(wrote);
      written += static_cast<std::uint64_t>(wrote);
    }
    WriteBehind();
  }

  void WriteBehind() {
    while (writeBehind && written - submitted >= kWriteBehind) {
      const auto start = static_cast<off64_t>(submitted);
      const auto length = static_cast<off64_t>(kWriteBehind);
      if (::sync_file_range(file.Get(), start, length, SYNC_FILE_RANGE_WRITE) != 0) {
        if (errno == EIO || errno == ENOSPC) throw SystemError("write " + tempName);
        writeBehind = false;  // not supported here: the final fsync does it all
        return;
      }
      if (submitted >= kWriteBehind) {
        // Wait for the range before, so at most two ranges are ever in flight or dirty, and let
        // the page cache go: a video of several GB should not push out everything else.
        const off64_t previous = start - length;
        if (::sync_file_range(file.Get(), previous, length,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                  SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
          if (errno == EIO || errno == ENOSPC) throw SystemError("write " + tempName);
        }
        ::posix_fadvise(file.Get(), previous, length, POSIX_FADV_DONTNEED);
      }
      submitted += kWriteBehind;
    }
  }

  int folder;
  std::string tempName;
  UniqueFd file;
  std::uint64_t written = 0;    // bytes handed to write()
  std::uint64_t submitted = 0;  // bytes handed to the disk by sync_file_range
  bool writeBehind = true;
  bool committed = false;
};

UploadFile::UploadFile(const ReceiveFolder& folder)
    : buffer_(std::make_unique<char[]>(kBufferSize)),
      target_(std::make_unique<Target>(folder.Get().folder.Get())) {}

UploadFile::~UploadFile() = default;

void UploadFile::Flush() {
  target_->WriteAll(buffer_.get(), buffered_);
  buffered_ = 0;
}

void UploadFile::CommitAs(const std::string& name) {
  Flush();
  buffer_.reset();
  Target& target = *target_;
  if (::fsync(target.file.Get()) != 0) throw SystemError("fsync " + target.tempName);
  if (::renameat(target.folder, target.tempName.c_str(), target.folder, name.c_str()) != 0)
    throw SystemError("rename " + target.tempName + " to " + name);
  target.committed = true;
  target.file.Reset();
  // Makes the new name durable too. Some file systems cannot sync a folder (EINVAL): the
  // content is on disk all the same.
  if (::fsync(target.folder) != 0 && errno != EINVAL) throw SystemError("fsync receive folder");
}

}  // namespace quillbox
