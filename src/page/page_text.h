#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillbox {

// The three ways a name or path enters the share page, and the size text. Each appends to out,
// so the page grows in one buffer.

// & < > " ' as character references (link text, folder names, not-found paths).
void AppendTextEscaped(std::string& out, std::string_view text);
// Each "/"-separated part percent-encoded over its bytes (RFC 3986 unreserved kept, upper-case
// hex), then every "%" written as "%25": a "javascript:" link is percent-decoded once by the
// browser before its script runs.
void AppendPathEncoded(std::string& out, std::string_view relPath);
// A save-as name inside a single-quoted script string in a "javascript:" link: "\" and "'"
// backslashed, control characters as \uXXXX, then "%" as "%25", then & < > " as references.
void AppendArgumentEscaped(std::string& out, std::string_view name);
// "N B" below 1024, else "N.N KB" below 1 MiB, else "N.N MB"; always "." as decimal point.
void AppendSizeText(std::string& out, int64_t size);

std::string TextEscaped(std::string_view text);
std::string PathEncoded(std::string_view relPath);
std::string ArgumentEscaped(std::string_view name);
std::string SizeText(int64_t size);

}  // namespace quillbox
