#include "server/plain_name.h"

#include "host/windows_path_rules.h"
#include "shared/control_characters.h"

namespace quillbox {

bool IsPlainName(std::string_view name) {
  for (const char c : name) {
    if (c == '\\' || c == '/' || c == ':' || IsControlCharacter(c)) return false;
  }
  const size_t kept = name.find_last_not_of(". ");
  if (kept == std::string_view::npos) return false;  // empty once trailing dots and spaces go
  return !IsWindowsDeviceName(name);
}

}  // namespace quillbox
