#include "host/windows_command_line.h"

#include <stdexcept>

namespace quillbox {

std::string QuoteWindowsArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count only before a quote: there each one is doubled, and the quote escaped.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  // Before the closing quote they are doubled too, or the last would escape it.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string BuildWindowsCommandLine(std::string_view program,
                                    const std::vector<std::string>& arguments) {
  const auto refuseNul = [](std::string_view text) {
    if (text.find('\0') != std::string_view::npos) {
      throw std::invalid_argument("a command line cannot carry a NUL character");
    }
  };
  refuseNul(program);
  if (program.find('"') != std::string_view::npos) {
    throw std::invalid_argument("a program path cannot hold a quote");
  }
  std::string line = "\"" + std::string(program) + "\"";
  for (const std::string& argument : arguments) {
    refuseNul(argument);
    line += ' ';
    line += QuoteWindowsArgument(argument);
  }
  return line;
}

}  // namespace quillbox
