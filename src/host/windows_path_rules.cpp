/*
 * Applies Windows path rules to UTF-8 text without touching the disk. RootLength splits off the
 * root, ForEachPart walks the remaining parts, and NormalizeWindowsPath rebuilds the path with
 * backslashes, resolving ".." and dropping ".", empty parts and trailing dots and spaces.
 * ConfineWindowsPath refuses any part Windows would reinterpret, then accepts a path only if its
 * normalized form equals the normalized folder or starts with it plus a backslash, ignoring ASCII
 * case.
 */
#include "host/windows_path_rules.h"

#include <array>
#include <vector>

#include "shared/control_characters.h"

namespace quillbox {
namespace {

char ToUpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  }
  return true;
}

bool IsDelimiter(char c) {
  return c == '\\' || c == '/';
}

bool IsDriveLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Length of the root: "\\?\C:\", "\\?\UNC\server\share\", "\\server\share\", "C:\", "C:",
// "\" or nothing. What follows is split into parts.
size_t RootLength(std::string_view path) {
  // afterParts skips the given number of delimiter-ended parts: for "\\server\share\x", starting
  // at 2 with two parts, it returns 15, just past "share\".
  const auto afterParts = [&](size_t at, int parts) {
    for (int i = 0; i < parts && at < path.size(); ++i) {
      while (at < path.size() && !IsDelimiter(path[at])) ++at;
      if (at < path.size()) ++at;
    }
    return at;
  };
  if (path.size() >= 2 && IsDelimiter(path[0]) && IsDelimiter(path[1])) {
    if (path.size() >= 4 && (path[2] == '?' || path[2] == '.') && IsDelimiter(path[3])) {
      const std::string_view rest = path.substr(4);
      if (rest.size() >= 4 && EqualsIgnoringCase(rest.substr(0, 3), "UNC") &&
          IsDelimiter(rest[3])) {
        return afterParts(8, 2);  // \\?\UNC\server\share\ .
      }
      return afterParts(4, 1);  // \\?\C:\ or \\.\device\ .
    }
    return afterParts(2, 2);  // \\server\share\ .
  }
  if (path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == ':') {
    // "C:" without a delimiter is a drive-relative root of length 2, and what follows, as in
    // "C:x", is read as parts.
    return path.size() >= 3 && IsDelimiter(path[2]) ? 3 : 2;
  }
  return !path.empty() && IsDelimiter(path[0]) ? 1 : 0;
}

std::string_view WithoutTrailingDotsAndSpaces(std::string_view part) {
  while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
  return part;
}

bool IsHostilePart(std::string_view part) {
  if (part == "." || part == "..") return false;
  // Windows strips trailing dots and spaces, so "a." or "a " would open "a"; such parts are
  // refused. part is never empty here, as ForEachPart skips empty parts.
  if (part.back() == '.' || part.back() == ' ') return true;
  for (const char c : part) {
    if (c == ':' || c == '<' || c == '>' || c == '"' || c == '|' || c == '?' || c == '*' ||
        IsControlCharacter(c)) {
      return true;
    }
  }
  return IsWindowsDeviceName(part);
}

template <typename Visit>
void ForEachPart(std::string_view rest, Visit visit) {
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = start;
    while (end < rest.size() && !IsDelimiter(rest[end])) ++end;
    // Repeated delimiters give no empty parts: "a\\b" visits only "a" and "b".
    if (end > start) visit(rest.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace

bool IsWindowsDeviceName(std::string_view component) {
  // Only the text before the first dot counts, less trailing spaces, so "nul.txt", "Con .log" and
  // "com3" are device names, while "COM0" and "LPT10" are not.
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 6> kNames = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view name : kNames) {
    if (EqualsIgnoringCase(stem, name)) return true;
  }
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  const std::string_view prefix = stem.substr(0, 3);
  return EqualsIgnoringCase(prefix, "COM") || EqualsIgnoringCase(prefix, "LPT");
}

std::string NormalizeWindowsPath(std::string_view path) {
  const size_t rootLength = RootLength(path);
  std::string normalized(path.substr(0, rootLength));
  for (char& c : normalized) {
    if (c == '/') c = '\\';
  }
  std::vector<std::string_view> parts;
  ForEachPart(path.substr(rootLength), [&](std::string_view part) {
    if (part == "..") {
      // ".." cancels the previous part; directly under a root it is dropped, so "C:\..\x" becomes
      // "C:\x", while "..\..\a" keeps both climbs.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (rootLength == 0) {
        parts.push_back(part);  // a relative path may climb above its start
      }
      return;
    }
    part = WithoutTrailingDotsAndSpaces(part);
    if (!part.empty()) parts.push_back(part);
  });
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normalized += '\\';
    normalized += parts[i];
  }
  // Only a relative path that cancels out entirely, such as "a\..", leaves nothing.
  if (normalized.empty()) return ".";
  return normalized;
}

std::optional<std::string> ConfineWindowsPath(std::string_view path, std::string_view folder) {
  if (path.find('\0') != std::string_view::npos || folder.empty()) return std::nullopt;
  bool hostile = false;
  ForEachPart(path.substr(RootLength(path)),
              [&](std::string_view part) { hostile = hostile || IsHostilePart(part); });
  if (hostile) return std::nullopt;

  std::string normalized = NormalizeWindowsPath(path);
  std::string root = NormalizeWindowsPath(folder);
  if (EqualsIgnoringCase(normalized, root)) return normalized;
  // Beyond an exact match, the folder must have a root; "." or "sub" confines nothing.
  if (root == "." || RootLength(root) == 0) return std::nullopt;  // only absolute folders
  if (!root.ends_with('\\')) root += '\\';
  // The added backslash keeps "C:\data" from admitting "C:\database", and the size check keeps the
  // folder itself from matching here.
  if (normalized.size() > root.size() &&
      EqualsIgnoringCase(std::string_view(normalized).substr(0, root.size()), root)) {
    return normalized;
  }
  return std::nullopt;
}

}  // namespace quillbox
