#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

// Windows' reserved device names (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$), in
// any letter case, with or without an extension: the part before the first ".", trailing
// spaces removed, is compared. Opening one opens the device, in whatever folder it is named.
bool IsWindowsDeviceName(std::string_view component);

// The path as Windows reads it: "/" taken as "\", repeated delimiters as one, "." and ".."
// resolved (never above the root), trailing dots and spaces of each part dropped. The root is
// kept as written: "C:\", "C:" (drive-relative), "\", "\\server\share\", "\\?\C:\" and the like.
std::string NormalizeWindowsPath(std::string_view path);

// The normalized path when it is the folder itself or lies inside it, compared without regard
// to letter case, else nothing. Refused outright, since Windows would read them as something
// else than a file of the folder: a NUL; a ":" past the root (a drive, an alternate data stream
// such as "a.txt::$DATA"); a device name in any part; a part ending in "." or " " (Windows drops
// those and would reach another file) other than "." and ".."; the characters < > " | ? * and
// controls, which no file name holds.
std::optional<std::string> ConfineWindowsPath(std::string_view path, std::string_view folder);

}  // namespace quillbox
