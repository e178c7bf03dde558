#include "server/create_zip.h"

#include <stdexcept>
#include <vector>

#include "host/file_system.h"
#include "host/local_path.h"
#include "host/process_launcher.h"

namespace quillbox {
namespace {

// 7z reads an argument starting with "-" as a switch and one starting with "@" as a list file;
// "./" (".\" on Windows) keeps a relative path a path. Absolute paths are passed untouched.
std::string AsArchiverPath(std::string_view path) {
  if (IsAbsolutePath(path)) return std::string(path);
  return std::string(".") + PathDelimiter() + std::string(path);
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
  if (IsPathDelimiter(folder.back())) folder.remove_suffix(1);
  const std::string wildcard = std::string(1, PathDelimiter()) + "*";
  // Only "/" itself is left empty by dropping the delimiter.
  const std::string pattern = folder.empty() ? wildcard : AsArchiverPath(folder) + wildcard;
  const std::vector<std::string> arguments = {"a", "-tzip", AsArchiverPath(ZipPath), pattern};
  const int status = RunProcess(programDir + ExecutableFileName("7z"), arguments, running);
  // A killed 7z leaves whatever part of the archive it had written; that must never go out as
  // if it were whole, so the run counts as one that wrote nothing.
  if (ProcessWasKilled(status)) RemoveFile(ZipPath);
}

}  // namespace quillbox
