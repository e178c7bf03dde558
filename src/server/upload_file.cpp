#include "server/upload_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "host/system_error.h"

namespace quillbox {
namespace {

constexpr std::string_view kTempPrefix = ".quillbox-upload-";
constexpr int kCreateAttempts = 100;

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

UniqueFd OpenReceiveFolder(std::string_view baseDir) {
  if (baseDir.empty()) throw SystemError("no receive folder set", ENOENT);
  if (baseDir.front() != '/') throw SystemError("receive folder not absolute", ENOENT);
  const std::string path(baseDir);
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder) throw SystemError("open receive folder " + path);
  return folder;
}

UploadFile::UploadFile(int folder)
    : folder_(folder), buffer_(std::make_unique<char[]>(kBufferSize)) {
  // The buffer comes first: nothing may throw once the file exists, as the destructor of an
  // object whose constructor threw never runs to remove it.
  for (int attempt = 0; attempt < kCreateAttempts && !file_; ++attempt) {
    tempName_ = std::string(kTempPrefix) + RandomSuffix();
    // O_EXCL: never an existing file, never through a symbolic link. 0666 minus the umask, as
    // any newly created file.
    file_.Reset(::openat(folder_, tempName_.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!file_ && errno != EEXIST) throw SystemError("create " + tempName_);
  }
  if (!file_) throw SystemError("create " + tempName_, EEXIST);
}

UploadFile::~UploadFile() {
  if (!committed_ && file_) ::unlinkat(folder_, tempName_.c_str(), 0);
}

void UploadFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const size_t take = std::min(bytes.size(), kBufferSize - buffered_);
    std::memcpy(buffer_.get() + buffered_, bytes.data(), take);
    buffered_ += take;
    bytes.remove_prefix(take);
    if (buffered_ == kBufferSize) Flush();
  }
}

void UploadFile::Flush() {
  size_t done = 0;
  while (done < buffered_) {
    const ssize_t wrote = ::write(file_.Get(), buffer_.get() + done, buffered_ - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      throw SystemError("write " + tempName_);
    }
    if (wrote == 0) throw SystemError("write " + tempName_, ENOSPC);
    done += static_cast<size_t>(wrote);
    written_ += static_cast<uint64_t>(wrote);
  }
  buffered_ = 0;
  WriteBehind();
}

void UploadFile::WriteBehind() {
  while (writeBehind_ && written_ - submitted_ >= kWriteBehind) {
    const auto start = static_cast<off64_t>(submitted_);
    const auto length = static_cast<off64_t>(kWriteBehind);
    if (::sync_file_range(file_.Get(), start, length, SYNC_FILE_RANGE_WRITE) != 0) {
      if (errno == EIO || errno == ENOSPC) throw SystemError("write " + tempName_);
      writeBehind_ = false;  // not supported here: the final fsync does it all
      return;
    }
    if (submitted_ >= kWriteBehind) {
      // Wait for the range before, so at most two ranges are ever in flight or dirty, and let
      // the page cache go: a video of several GB should not push out everything else.
      const off64_t previous = start - length;
      if (::sync_file_range(file_.Get(), previous, length,
                            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                SYNC_FILE_RANGE_WAIT_AFTER) != 0) {
        if (errno == EIO || errno == ENOSPC) throw SystemError("write " + tempName_);
      }
      ::posix_fadvise(file_.Get(), previous, length, POSIX_FADV_DONTNEED);
    }
    submitted_ += kWriteBehind;
  }
}

void UploadFile::CommitAs(const std::string& name) {
  Flush();
  buffer_.reset();
  if (::fsync(file_.Get()) != 0) throw SystemError("fsync " + tempName_);
  if (::renameat(folder_, tempName_.c_str(), folder_, name.c_str()) != 0)
    throw SystemError("rename " + tempName_ + " to " + name);
  committed_ = true;
  file_.Reset();
  // Makes the new name durable too. Some file systems cannot sync a folder (EINVAL): the
  // content is on disk all the same.
  if (::fsync(folder_) != 0 && errno != EINVAL) throw SystemError("fsync receive folder");
}

}  // namespace quillbox
