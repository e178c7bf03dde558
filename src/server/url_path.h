#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

// Decodes the text after a route prefix: "%" + two hex digits gives that byte, any other "%" is
// dropped, everything else ("+" included) is copied as it is.
std::string DecodeUrlElement(std::string_view text);

// A folder text with the path delimiter "/" appended unless it already ends in one. An empty
// text (no folder set) stays empty.
std::string MakeBaseDir(std::string_view folder);

// "." and ".." resolved and repeated "/" collapsed, by components, without touching the disk.
// A trailing "/" is dropped (except for the root). Empty text stays empty.
std::string NormalizePath(std::string_view path);

// The normalized form of path when it is the folder itself or lies inside it, else nothing.
// A path holding a NUL byte names no file and is refused.
std::optional<std::string> ConfinePath(std::string_view path, std::string_view folder);

}  // namespace quillbox
