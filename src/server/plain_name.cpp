#include "server/plain_name.h"

#include <array>

#include "shared/control_characters.h"

namespace quillbox {
namespace {

char ToUpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
  if (text.size() != upper.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (ToUpperAscii(text[i]) != upper[i]) return false;
  }
  return true;
}

bool IsReservedDeviceName(std::string_view name) {
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  static constexpr std::array<std::string_view, 4> kPlain = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view reserved : kPlain) {
    if (EqualsIgnoringCase(stem, reserved)) return true;
  }
  if (stem.size() != 4 || stem[3] < '1' || stem[3] > '9') return false;
  const std::string_view prefix = stem.substr(0, 3);
  return EqualsIgnoringCase(prefix, "COM") || EqualsIgnoringCase(prefix, "LPT");
}

}  // namespace

bool IsPlainName(std::string_view name) {
  for (const char c : name) {
    if (c == '\\' || c == '/' || c == ':' || IsControlCharacter(c)) return false;
  }
  const size_t kept = name.find_last_not_of(". ");
  if (kept == std::string_view::npos) return false;  // empty once trailing dots and spaces go
  return !IsReservedDeviceName(name);
}

}  // namespace quillbox
