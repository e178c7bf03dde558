/*
 * Picks the temporary folder from TMPDIR or /tmp and creates a uniquely named folder in it with
 * mkdtemp; the destructor removes that folder recursively.
 */
#include "host/private_temp_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "host/system_error.h"

namespace quillbox {

std::string SystemTempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::string folder = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

PrivateTempDir::PrivateTempDir() {
  std::string pattern = SystemTempFolder() + "quillbox-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp rewrites the XXXXXX in place, so it needs a writable NUL-terminated copy.
  if (mkdtemp(buffer.data()) == nullptr) throw SystemError("create a folder in " + pattern);
  path_ = std::string(buffer.data()) + "/";
}

PrivateTempDir::~PrivateTempDir() {
  std::error_code ignored;
  // Errors are dropped so that the destructor cannot throw.
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace quillbox
