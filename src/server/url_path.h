#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

// Decodes the text after a route prefix: "%" + two hex digits gives that byte, any other "%" is
// dropped, everything else ("+" included) is copied as it is.
std::string DecodeUrlElement(std::string_view text);

// A folder text with the platform's path delimiter appended unless it already ends in one
// ("\" or "/" on Windows). An empty text (no folder set) stays empty.
std::string MakeBaseDir(std::string_view folder);

}  // namespace quillbox
