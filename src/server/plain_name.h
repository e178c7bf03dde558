#pragma once

#include <string_view>

namespace quillbox {

// The plain-name test, which confines an uploaded file name to the receive folder:
// the name holds no "\", "/" or ":", does not become empty when its trailing dots and spaces are
// stripped (".", "..", "..." and "" fail), and is no reserved device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9 in any letter case, with or without extension: the part before the first
// ".", trailing spaces removed, is compared). Our additions: the console devices CONIN$ and
// CONOUT$ fail like the other device names, and a name holding a control character (U+0000 to
// U+001F, U+007F) fails too, as it would break the Content-Disposition line of a later download
// and forge lines in the activity log.
bool IsPlainName(std::string_view name);

}  // namespace quillbox
