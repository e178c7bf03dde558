/*
 * Finds the executable's folder by reading the /proc/self/exe link; read_symlink throws when it
 * cannot.
 */
#include "host/executable_dir.h"

#include <filesystem>

namespace quillbox {

std::string ExecutableDir() {
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  std::string dir = exe.parent_path().string();
  // A parent of "/" already ends in the delimiter and is left as it is.
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace quillbox
