#pragma once

#include <string>

namespace quillbox {

// A folder of our own under TMPDIR (or /tmp), mode 0700, removed with everything in it when
// this object goes. Other local users can neither plant nor read files in it.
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
};

// TMPDIR when set and not empty, else /tmp; ends in "/".
std::string SystemTempFolder();

}  // namespace quillbox
