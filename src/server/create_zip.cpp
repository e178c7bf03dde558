#include "server/create_zip.h"

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "host/process_launcher.h"

namespace quillbox {
namespace {

// 7z reads an argument starting with "-" as a switch and one starting with "@" as a list file;
// "./" keeps a relative path a path. Absolute paths are passed untouched.
std::string AsArchiverPath(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  return "./" + std::string(path);
}

}  // namespace

bool HasArchiverWildcard(std::string_view path) {
  return path.find_first_of("*?") != std::string_view::npos;
}

void CreateZip(const std::string& ZipPath, const std::string& TargetDir,
               const std::string& programDir, RunningProcesses* running) {
  if (TargetDir.empty() || ZipPath.empty()) {
    throw std::invalid_argument("CreateZip needs an archive path and a folder");
  }
  std::string_view folder = TargetDir;
  if (folder.ends_with('/')) folder.remove_suffix(1);
  // Only "/" itself is left empty by dropping the delimiter.
  const std::string pattern = folder.empty() ? "/*" : AsArchiverPath(folder) + "/*";
  const std::vector<std::string> arguments = {"a", "-tzip", AsArchiverPath(ZipPath), pattern};
  const int status = RunProcess(programDir + "7z", arguments, running);
  // A killed 7z leaves whatever part of the archive it had written; that must never go out as
  // if it were whole, so the run counts as one that wrote nothing.
  if (WIFSIGNALED(status)) ::unlink(ZipPath.c_str());
}

}  // namespace quillbox
