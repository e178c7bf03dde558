/*
 * Checks that a buffer starts like a PNG file: the fixed signature, then an IHDR chunk whose
 * length, type, fields and CRC all check out. The CRC is computed here over the chunk's type and
 * data and compared with the one stored after them.
 */
#include "host/png_header.h"

#include <array>
#include <cstdint>

namespace quillbox {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Most significant byte first: bytes 00 00 00 0D give 13.
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::uint32_t Crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    // The mask is all ones when the low bit is set and zero otherwise, so the constant is applied
    // without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

bool IsValidDepth(std::uint8_t colourType, std::uint8_t depth) {
  switch (colourType) {
    case 0:  // grey
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:  // palette
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:  // RGB
    case 4:  // grey + alpha
    case 6:  // RGBA
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

}  // namespace

bool IsPngHeader(std::string_view bytes) {
  if (bytes.size() < kPngHeaderSize || bytes.substr(0, kSignature.size()) != kSignature) {
    return false;
  }
  // Chunk layout: length at 0, type at 4, the 13 data bytes at 8 to 20, the stored CRC at 21.
  const std::string_view chunk = bytes.substr(kSignature.size(), 25);
  if (BigEndian32(chunk, 0) != 13 || chunk.substr(4, 4) != "IHDR") return false;

  constexpr std::uint32_t kMaxDimension = 0x7FFFFFFFu;
  const std::uint32_t width = BigEndian32(chunk, 8);
  const std::uint32_t height = BigEndian32(chunk, 12);
  const auto depth = static_cast<std::uint8_t>(chunk[16]);
  const auto colourType = static_cast<std::uint8_t>(chunk[17]);
  const bool fieldsValid = width > 0 && width <= kMaxDimension && height > 0 &&
                           height <= kMaxDimension && IsValidDepth(colourType, depth) &&
                           chunk[18] == 0 && chunk[19] == 0 && (chunk[20] == 0 || chunk[20] == 1);
  // The CRC covers the 17 bytes of type and data, not the length field.
  return fieldsValid && Crc32(chunk.substr(4, 17)) == BigEndian32(chunk, 21);
}

}  // namespace quillbox
