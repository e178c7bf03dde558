#include "server/url_path.h"

#include <vector>

namespace quillbox {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string DecodeUrlElement(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high >= 0 && low >= 0) {
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    }
    // A "%" without two hex digits after it is dropped.
  }
  return decoded;
}

std::string MakeBaseDir(std::string_view folder) {
  std::string base(folder);
  // An empty folder setting stays empty rather than becoming the root of the file system.
  if (!base.empty() && base.back() != '/') base += '/';
  return base;
}

std::string NormalizePath(std::string_view path) {
  if (path.empty()) return {};
  const bool absolute = path.front() == '/';
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (part.empty() || part == ".") {
      // nothing
    } else if (part == "..") {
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
  if (normalized.empty()) return ".";
  return normalized;
}

std::optional<std::string> ConfinePath(std::string_view path, std::string_view folder) {
  if (path.find('\0') != std::string_view::npos || folder.empty()) return std::nullopt;
  std::string normalized = NormalizePath(path);
  const std::string root = NormalizePath(folder);
  if (normalized == root) return normalized;
  if (root == ".") {
    const bool climbsOut = normalized == ".." || normalized.starts_with("../");
    if (!climbsOut && !normalized.starts_with('/')) return normalized;
    return std::nullopt;
  }
  const std::string prefix = root == "/" ? root : root + "/";
  if (normalized.starts_with(prefix)) return normalized;
  return std::nullopt;
}

}  // namespace quillbox
