#include "server/url_path.h"

#include "host/local_path.h"

namespace quillbox {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string DecodeUrlElement(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
    if (high >= 0 && low >= 0) {
      decoded += static_cast<char>(high * 16 + low);
      i += 2;
    }
    // A "%" without two hex digits after it is dropped.
  }
  return decoded;
}

std::string MakeBaseDir(std::string_view folder) {
  std::string base(folder);
  // An empty folder setting stays empty rather than becoming the root of the file system.
  if (!base.empty() && !IsPathDelimiter(base.back())) base += PathDelimiter();
  return base;
}

}  // namespace quillbox
