#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillbox {

// Text stays UTF-8 inside the program; the Windows layer converts at its edge and calls only
// the wide (…W) functions, so names work whatever the system's code page.

// UTF-16 for the wide functions; nothing when text is not valid UTF-8 (such bytes name no file
// Windows could hold, and a lossy conversion could name another one).
std::optional<std::wstring> ToUtf16(std::string_view text);
// The same, throwing std::system_error (ERROR_NO_UNICODE_TRANSLATION) for invalid UTF-8.
std::wstring ToUtf16OrThrow(std::string_view text);
// UTF-8 of a wide text; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::wstring_view text);

}  // namespace quillbox
