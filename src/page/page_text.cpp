/*
 * Turns names, paths and byte counts into the text the share page needs; each Append function
 * writes into the caller's buffer and each plain-named function wraps it around a new string. The
 * escapers go one byte at a time, so a multi-byte UTF-8 character passes through text and argument
 * escaping as it is, and becomes one encoded group per byte in path encoding.
 */
#include "page/page_text.h"

#include <charconv>
#include <system_error>

namespace quillbox {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Returns the reference for the characters of text escaping that need one, else nullptr.
const char* Reference(char c, bool apostrophe) {
  switch (c) {
    case '&':
      return "&amp;";
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '"':
      return "&quot;";
    case '\'':
      // Argument escaping has already backslashed the apostrophe before it asks, so only text
      // escaping ever gets "&#39;".
      return apostrophe ? "&#39;" : nullptr;
    default:
      return nullptr;
  }
}

// to_chars ignores the locale, so the point is always "."; the one digit after it is rounded, e.g.
// 1536 / 1024 gives "1.5".
void AppendFixed1(std::string& out, double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
  out.append(text, result.ptr);
}

}  // namespace

void AppendTextEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (const char* reference = Reference(c, true)) {
      out += reference;
    } else {
      out += c;
    }
  }
}

void AppendPathEncoded(std::string& out, std::string_view relPath) {
  for (const char c : relPath) {
    const auto byte = static_cast<unsigned char>(c);
    // "/" stays as it is so the separators keep splitting the path; every other byte outside the
    // unreserved set, including each byte of a UTF-8 character, is encoded on its own.
    if (IsUnreserved(byte) || c == '/') {
      out += c;
    } else {
      // "%XX", with its "%" itself encoded.
      out += "%25";
      // e.g. a space (0x20) gives "%2520", which the browser's one decoding turns into "%20".
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    }
  }
}

void AppendArgumentEscaped(std::string& out, std::string_view name) {
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '\'') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHexDigits[byte >> 4];
      out += kHexDigits[byte & 0x0F];
    } else if (c == '%') {
      out += "%25";
    } else if (const char* reference = Reference(c, false)) {
      out += reference;
    } else {
      out += c;
    }
  }
}

void AppendSizeText(std::string& out, int64_t size) {
  // e.g. 1023 gives "1023 B", 1536 "1.5 KB", 1048576 "1.0 MB"; a negative size takes this branch.
  if (size < 1024) {
    char text[24];
    const auto result = std::to_chars(text, text + sizeof text, size);
    out.append(text, result.ptr);
    out += " B";
  } else if (size < 1048576) {
    AppendFixed1(out, static_cast<double>(size) / 1024.0);
    out += " KB";
  } else {
    AppendFixed1(out, static_cast<double>(size) / 1048576.0);
    out += " MB";
  }
}

std::string TextEscaped(std::string_view text) {
  std::string out;
  AppendTextEscaped(out, text);
  return out;
}

std::string PathEncoded(std::string_view relPath) {
  std::string out;
  AppendPathEncoded(out, relPath);
  return out;
}

std::string ArgumentEscaped(std::string_view name) {
  std::string out;
  AppendArgumentEscaped(out, name);
  return out;
}

std::string SizeText(int64_t size) {
  std::string out;
  AppendSizeText(out, size);
  return out;
}

}  // namespace quillbox
