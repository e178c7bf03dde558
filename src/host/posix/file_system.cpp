/*
 * File queries built on stat and unlink; stat follows links, so each answer is about what a link
 * points to.
 */
#include "host/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/system_error.h"

namespace quillbox {

bool IsFolder(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PathExists(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return true;
  // Only these mean nothing is there; "a/b" where a is a file gives ENOTDIR. Any other error, such
  // as EACCES, throws.
  if (errno == ENOENT || errno == ENOTDIR) return false;
  throw SystemError("look for " + path);
}

bool RemoveFile(const std::string& path) {
  // ENOENT counts as success: a file already gone is what the caller asked for.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

std::optional<FileVersion> FileVersionOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  // st_ctim is the status-change time, which every write moves forward.
  return FileVersion{static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino), status.st_ctim.tv_sec,
                     status.st_ctim.tv_nsec};
}

}  // namespace quillbox
