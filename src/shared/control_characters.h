#pragma once

#include <string>
#include <string_view>

namespace quillbox {

// C0 controls and DEL: bytes that break a line, a header or a terminal when written out as text.
constexpr bool IsControlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// Appends text with every control character replaced by "_". Names from clients go through this
// before they reach a log line or a header, so they cannot start a line or an escape sequence.
void AppendWithControlsReplaced(std::string& out, std::string_view text);

}  // namespace quillbox
