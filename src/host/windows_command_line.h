#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillbox {

// One argument written so that the Windows command-line rules (those of CommandLineToArgvW and
// the C runtime) read it back as exactly that one argument, whatever it holds: spaces, quotes,
// backslashes before quotes, an empty text. UTF-8 in, UTF-8 out.
std::string QuoteWindowsArgument(std::string_view argument);

// The whole command line: the program path in quotes (it cannot hold one), then each argument.
// Throws std::invalid_argument for a NUL in any text, which no command line can carry.
std::string BuildWindowsCommandLine(std::string_view program,
                                    const std::vector<std::string>& arguments);

}  // namespace quillbox
