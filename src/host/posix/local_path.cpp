/*
 * POSIX path rules: "/" is the only delimiter, URL paths need no conversion and program names take
 * no extension.
 */
#include "host/local_path.h"

#include <climits>

#include "host/posix_path_rules.h"

namespace quillbox {

char PathDelimiter() {
  return '/';
}

bool IsPathDelimiter(char c) {
  return c == '/';
}

bool IsAbsolutePath(std::string_view path) {
  return path.starts_with('/');
}

std::string ToLocalRelativePath(std::string_view urlPath) {
  return std::string(urlPath);
}

std::optional<std::string> ConfineLocalPath(std::string_view path, std::string_view folder) {
  return ConfinePosixPath(path, folder);
}

std::string_view LastPathComponent(std::string_view path) {
  const size_t last = path.rfind('/');
  // Example: "docs/a.txt" gives "a.txt", "docs/" gives "", and "a.txt" gives itself.
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

bool IsFileNameTooLong(std::string_view name) {
  // NAME_MAX counts bytes, so on Linux (255) a name of 86 three-byte UTF-8 characters, 258 bytes,
  // is too long.
  return name.size() > NAME_MAX;
}

std::string ExecutableFileName(std::string_view baseName) {
  return std::string(baseName);
}

}  // namespace quillbox
