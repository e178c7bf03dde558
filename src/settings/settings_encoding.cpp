/*
 * Converts settings file bytes to UTF-8 text and back, keeping track of which byte-order mark the
 * file began with so that a rewrite uses the same encoding. DecodeSettingsFile chooses by the
 * leading mark and strips it, turning UTF-16 into UTF-8 through Utf16ToUtf8 and AppendUtf8.
 * EncodeSettingsFile puts the mark back and, for UTF-16, reads the text with the strict
 * NextCodePoint. Undecodable input throws std::system_error with EILSEQ.
 */
#include "settings/settings_encoding.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace quillbox {
namespace {

constexpr std::string_view kUtf8Mark("\xEF\xBB\xBF", 3);
constexpr std::string_view kUtf16LeMark("\xFF\xFE", 2);
constexpr std::string_view kUtf16BeMark("\xFE\xFF", 2);

[[noreturn]] void ThrowBadText(const char* what) {
  throw std::system_error(EILSEQ, std::generic_category(), what);
}

// Picks one to four bytes by the range of c; for example 0x1F600 takes the last branch and gives
// F0 9F 98 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) ThrowBadText("settings file: odd UTF-16 length");
  auto unit = [&](std::size_t i) {
    const auto first = static_cast<std::uint8_t>(bytes[2 * i]);
    const auto second = static_cast<std::uint8_t>(bytes[2 * i + 1]);
    return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  std::string out;
  const std::size_t units = bytes.size() / 2;
  for (std::size_t i = 0; i < units; ++i) {
    char32_t c = unit(i);
    // A high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
    // 0x200 = 0x1F600, and ++i consumes the low unit.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
        unit(i + 1) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      ThrowBadText("settings file: unpaired UTF-16 surrogate");
    }
    AppendUtf8(out, c);
  }
  return out;
}

// Strict: no overlong forms, no surrogates, nothing above U+10FFFF.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  // Advances i past one whole sequence; a stray continuation byte, or a lead byte of 0xF8 and
  // above, reaches the last branch and throws.
  const auto lead = static_cast<std::uint8_t>(text[i++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1Fu, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0Fu, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07u, minimum = 0x10000;
  } else {
    ThrowBadText("settings value is not UTF-8");
  }
  for (int k = 0; k < extra; ++k) {
    // A sequence cut off by the end of the text throws instead of reading past it.
    if (i >= text.size() || (static_cast<std::uint8_t>(text[i]) & 0xC0) != 0x80) {
      ThrowBadText("settings value is not UTF-8");
    }
    c = (c << 6) | (static_cast<std::uint8_t>(text[i++]) & 0x3Fu);
  }
  // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it throws.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ThrowBadText("settings value is not UTF-8");
  }
  return c;
}

void AppendUtf16Unit(std::string& out, char32_t unit, bool bigEndian) {
  const auto high = static_cast<char>(unit >> 8);
  const auto low = static_cast<char>(unit & 0xFF);
  out += bigEndian ? high : low;
  out += bigEndian ? low : high;
}

std::string Utf8ToUtf16(std::string_view text, bool bigEndian) {
  std::string out(bigEndian ? kUtf16BeMark : kUtf16LeMark);
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextCodePoint(text, i);
    if (c < 0x10000) {
      AppendUtf16Unit(out, c, bigEndian);
    } else {
      // Above U+FFFF the value is split into a surrogate pair: 0x1F600 - 0x10000 = 0xF600, giving
      // D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
      AppendUtf16Unit(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
      AppendUtf16Unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
    }
  }
  return out;
}

}  // namespace

// UTF-8, with or without a mark, is passed on unchecked; only UTF-16 is decoded and validated.
SettingsText DecodeSettingsFile(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) {
    return {std::string(bytes.substr(kUtf8Mark.size())), SettingsEncoding::kUtf8WithMark};
  }
  if (bytes.starts_with(kUtf16LeMark)) {
    return {Utf16ToUtf8(bytes.substr(2), false), SettingsEncoding::kUtf16LeWithMark};
  }
  if (bytes.starts_with(kUtf16BeMark)) {
    return {Utf16ToUtf8(bytes.substr(2), true), SettingsEncoding::kUtf16BeWithMark};
  }
  return {std::string(bytes), SettingsEncoding::kUtf8};
}

std::string EncodeSettingsFile(std::string_view utf8, SettingsEncoding encoding) {
  switch (encoding) {
    case SettingsEncoding::kUtf8WithMark:
      return std::string(kUtf8Mark) + std::string(utf8);
    case SettingsEncoding::kUtf16LeWithMark:
      return Utf8ToUtf16(utf8, false);
    case SettingsEncoding::kUtf16BeWithMark:
      return Utf8ToUtf16(utf8, true);
    case SettingsEncoding::kUtf8:
      break;
  }
  return std::string(utf8);
}

}  // namespace quillbox
