/*
 * Windows answers to the path questions the rest of the program asks: which characters divide a
 * path, whether it is absolute, how a URL path becomes local and whether a name fits.
 * ConfineLocalPath refuses text that is not valid UTF-8 before applying the shared Windows path
 * rules.
 */
#include "host/local_path.h"

#include "host/windows/utf16.h"
#include "host/windows_path_rules.h"

namespace quillbox {

char PathDelimiter() {
  return '\\';
}

bool IsPathDelimiter(char c) {
  return c == '\\' || c == '/';
}

bool IsAbsolutePath(std::string_view path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && IsPathDelimiter(path[2]) &&
                     ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
  const bool unc = path.size() >= 2 && IsPathDelimiter(path[0]) && IsPathDelimiter(path[1]);
  return drive || unc;
}

std::string ToLocalRelativePath(std::string_view urlPath) {
  std::string local(urlPath);
  for (char& c : local) {
    if (c == '/') c = '\\';
  }
  return local;
}

std::optional<std::string> ConfineLocalPath(std::string_view path, std::string_view folder) {
  // Bytes that are not UTF-8 name no file Windows can hold.
  if (!ToUtf16(path)) return std::nullopt;
  return ConfineWindowsPath(path, folder);
}

std::string_view LastPathComponent(std::string_view path) {
  const size_t last = path.find_last_of("\\/:");
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

bool IsFileNameTooLong(std::string_view name) {
  constexpr size_t kMaxUnits = 255;  // NTFS, exFAT and FAT32 long names alike
  const std::optional<std::wstring> wide = ToUtf16(name);
  // Invalid UTF-8 yields false here; 300 ASCII bytes make 300 units and are too long.
  return wide && wide->size() > kMaxUnits;
}

std::string ExecutableFileName(std::string_view baseName) {
  return std::string(baseName) + ".exe";
}

}  // namespace quillbox
