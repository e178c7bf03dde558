/*
 * Copies client-supplied text onto a string, turning each control byte into an underscore.
 */
#include "shared/control_characters.h"

namespace quillbox {

void AppendWithControlsReplaced(std::string& out, std::string_view text) {
  // Reserves once for the whole append, because each byte adds exactly one character.
  out.reserve(out.size() + text.size());
  for (const char c : text) out += IsControlCharacter(c) ? '_' : c;
}

}  // namespace quillbox
