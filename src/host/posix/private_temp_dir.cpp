/*
 * Gives each process a folder quillbox-XXXXXX in the system temp folder, paired with a sibling
 * file quillbox-XXXXXX.lock on which the process holds an exclusive flock while the folder lives.
 * Before making its own, the constructor removes every lock file that nobody holds, together with
 * its folder. The destructor removes the folder first and the lock file after it.
 */
#include "host/private_temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "host/system_error.h"

namespace quillbox {
namespace {

constexpr std::string_view kPrefix = "quillbox-";
constexpr std::string_view kLockEnding = ".lock";
constexpr size_t kRandomPart = 6;  // mkdtemp's XXXXXX

// "quillbox-XXXXXX.lock", and nothing else named like us (test folders, benchmarks).
bool IsLockName(std::string_view name) {
  // Exactly 20 characters; a random part holding "." or "/" is refused, and a
  // "quillbox-XXXXXX.lock.new" still being made never matches.
  return name.size() == kPrefix.size() + kRandomPart + kLockEnding.size() &&
         name.starts_with(kPrefix) && name.ends_with(kLockEnding) &&
         name.substr(kPrefix.size(), kRandomPart).find_first_of("/.") == std::string_view::npos;
}

}  // namespace

std::string SystemTempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

size_t RemoveAbandonedTempDirs(const std::string& tempFolder) {
  std::vector<std::string> locks;
  // Names are gathered first and acted on after closedir, so nothing is removed while the folder
  // is being read; an unreadable temp folder removes nothing.
  if (DIR* dir = ::opendir(tempFolder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (IsLockName(entry->d_name)) locks.emplace_back(entry->d_name);
    }
    ::closedir(dir);
  }
  size_t removed = 0;
  for (const std::string& lockName : locks) {
    const std::string lockPath = tempFolder + lockName;
    UniqueFd lock(::open(lockPath.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat info;
    // Lock files that are not regular or belong to another user are left alone; O_NOFOLLOW refuses
    // a link placed under a lock name.
    if (!lock || ::fstat(lock.Get(), &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_uid != ::geteuid()) {
      continue;
    }
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // its process is alive
    std::error_code ignored;
    // The folder is the lock path without ".lock"; removal errors are ignored, and the lock file
    // goes last while it is still held.
    std::filesystem::remove_all(lockPath.substr(0, lockPath.size() - kLockEnding.size()), ignored);
    ::unlink(lockPath.c_str());
    ++removed;
  }
  return removed;
}

PrivateTempDir::PrivateTempDir() {
  const std::string tempFolder = SystemTempFolder();
  RemoveAbandonedTempDirs(tempFolder);

  std::string pattern = tempFolder + std::string(kPrefix) + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) throw SystemError("create a folder in " + pattern);
  const std::string folder = buffer.data();

  // The lock appears under its final name only once it is held, so that no other process can
  // take a folder being made for abandoned.
  const std::string lockPath = folder + std::string(kLockEnding);
  const std::string newLock = lockPath + ".new";
  lock_ =
      UniqueFd(::open(newLock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock_ || ::flock(lock_.Get(), LOCK_EX | LOCK_NB) != 0 ||
      ::rename(newLock.c_str(), lockPath.c_str()) != 0) {
    // errno is saved before unlink and rmdir can overwrite it.
    const int error = errno;
    ::unlink(newLock.c_str());
    ::rmdir(folder.c_str());
    throw SystemError("lock " + folder, error);
  }
  path_ = folder + "/";
}

// lock_ is closed only after this body, so the lock stays held while the folder is removed and no
// sweep can take the folder for abandoned.
PrivateTempDir::~PrivateTempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  std::string_view folder = path_;
  folder.remove_suffix(1);
  ::unlink((std::string(folder) + std::string(kLockEnding)).c_str());
}

}  // namespace quillbox
