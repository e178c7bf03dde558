#pragma once

#include <string>

#include "host/unique_fd.h"

namespace quillbox {

// A folder of our own under TMPDIR (or /tmp), mode 0700, removed with everything in it when
// this object goes. Other local users can neither plant nor read files in it.
//
// A process killed outright cannot remove its folder, and an archive half-written into it may be
// large. So each folder has a lock file beside it, held for the folder's life; making a new
// folder first removes every folder of ours whose lock no process holds any more.
class PrivateTempDir {
 public:
  PrivateTempDir();
  ~PrivateTempDir();
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  // The folder path, ending in "/".
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  UniqueFd lock_;
};

// TMPDIR when set and not empty, else /tmp; ends in "/".
std::string SystemTempFolder();

// Removes the folders (and lock files) in tempFolder left by processes that ended without
// removing them; a folder whose lock is held is left alone. Returns how many it removed.
size_t RemoveAbandonedTempDirs(const std::string& tempFolder);

}  // namespace quillbox
