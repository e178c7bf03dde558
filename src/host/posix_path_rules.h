#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

// How POSIX reads a path: "/" is the only delimiter, "\" and trailing dots are name bytes.

// "." and ".." resolved and repeated "/" collapsed, by components, without touching the disk.
// A trailing "/" is dropped (except for the root). Empty text stays empty.
std::string NormalizePosixPath(std::string_view path);

// The normalized form of path when it is the folder itself or lies inside it, else nothing.
// A path holding a NUL byte names no file and is refused.
std::optional<std::string> ConfinePosixPath(std::string_view path, std::string_view folder);

}  // namespace quillbox
