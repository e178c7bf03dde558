#pragma once

#include <string>
#include <string_view>

namespace quillbox::win32 {

// UTF-16 of a text shown to people (a message, a log line): bytes that are not UTF-8 (a system
// message in another code page) become U+FFFD instead of losing the whole text.
std::wstring DisplayText(std::string_view utf8);

}  // namespace quillbox::win32
