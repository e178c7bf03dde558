#pragma once

#include <string>
#include <string_view>

namespace quillbox {

// How a settings file is stored on disk: UTF-8 without a byte-order mark unless the file came
// with one, in which case it goes back in the encoding that mark names, mark included.
enum class SettingsEncoding { kUtf8, kUtf8WithMark, kUtf16LeWithMark, kUtf16BeWithMark };

struct SettingsText {
  std::string utf8;
  SettingsEncoding encoding = SettingsEncoding::kUtf8;
};

// Throws std::system_error (EILSEQ) for UTF-16 that does not decode.
SettingsText DecodeSettingsFile(std::string_view bytes);

// Throws std::system_error (EILSEQ) when UTF-16 is asked for and utf8 is not valid UTF-8.
std::string EncodeSettingsFile(std::string_view utf8, SettingsEncoding encoding);

}  // namespace quillbox
