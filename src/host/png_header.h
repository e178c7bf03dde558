#pragma once

#include <cstddef>
#include <string_view>

namespace quillbox {

// Bytes a PNG file starts with: the signature and the whole IHDR chunk.
inline constexpr std::size_t kPngHeaderSize = 8 + 25;

// True when bytes begin with the PNG signature followed by a well-formed IHDR chunk (valid
// dimensions, bit depth for its colour type, known methods, matching CRC).
bool IsPngHeader(std::string_view bytes);

}  // namespace quillbox
