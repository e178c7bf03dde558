/*
 * Normalizes POSIX paths as text and checks whether a path stays inside a folder. ConfinePosixPath
 * normalizes both the path and the folder, then compares them as strings.
 */
#include "host/posix_path_rules.h"

#include <vector>

namespace quillbox {

std::string NormalizePosixPath(std::string_view path) {
  if (path.empty()) return {};
  const bool absolute = path.front() == '/';
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The <= also visits the piece after the last slash: "a/b" yields "a", then "b", and then start
  // is 4, which is past the end.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
      // A ".." cancels a name but not an earlier "..", so "../../x" keeps both.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!absolute) {
        parts.push_back(part);  // a relative path may climb above its start
      }                         // "/.." is "/"
    } else {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string normalized = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normalized += '/';
    normalized += parts[i];
  }
  // "a/.." gives ".", while "/.." gives "/".
  if (normalized.empty()) return ".";
  return normalized;
}

std::optional<std::string> ConfinePosixPath(std::string_view path, std::string_view folder) {
  if (path.find('\0') != std::string_view::npos || folder.empty()) return std::nullopt;
  std::string normalized = NormalizePosixPath(path);
  const std::string root = NormalizePosixPath(folder);
  if (normalized == root) return normalized;
  // With the folder ".", "./a/../b" gives "b", while "../x" and "/x" are refused.
  if (root == ".") {
    const bool climbsOut = normalized == ".." || normalized.starts_with("../");
    if (!climbsOut && !normalized.starts_with('/')) return normalized;
    return std::nullopt;
  }
  // The added "/" keeps "/data2" out of "/data". The root "/" admits any absolute path.
  const std::string prefix = root == "/" ? root : root + "/";
  if (normalized.starts_with(prefix)) return normalized;
  return std::nullopt;
}

}  // namespace quillbox
