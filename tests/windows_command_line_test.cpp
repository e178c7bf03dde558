// The archiver and the encoder get their arguments through one Windows command line; each must
// come back out as exactly the one argument it was. Under Wine the same cases also go through
// CommandLineToArgvW itself.
#include "host/windows_command_line.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillbox {
namespace {

TEST(WindowsCommandLine, QuotesByTheCommandLineRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"a", "a"},
      {"-tzip", "-tzip"},
      {"C:\\Temp\\all.zip", "C:\\Temp\\all.zip"},  // backslashes alone are literal
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"C:\\My Files\\*", "\"C:\\My Files\\*\""},
      {"C:\\My Files\\", "\"C:\\My Files\\\\\""},  // a trailing backslash doubled
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},  // a\"b: backslash doubled, quote escaped
      {"tab\there", "\"tab\there\""},
      {"写真 フォルダ", "\"写真 フォルダ\""},
      {"\" -x", "\"\\\" -x\""},
  };
  for (const auto& [argument, quoted] : cases) {
    EXPECT_EQ(QuoteWindowsArgument(argument), quoted) << argument;
  }
}

TEST(WindowsCommandLine, BuildsTheWholeLineAndRefusesWhatNoLineCarries) {
  EXPECT_EQ(BuildWindowsCommandLine("C:\\Quillbox\\7z.exe",
                                    {"a", "-tzip", "C:\\Temp\\a b.zip", "C:\\Send\\*"}),
            "\"C:\\Quillbox\\7z.exe\" a -tzip \"C:\\Temp\\a b.zip\" C:\\Send\\*");
  EXPECT_THROW(BuildWindowsCommandLine("x.exe", {std::string("a\0b", 3)}), std::invalid_argument);
  EXPECT_THROW(BuildWindowsCommandLine("x\".exe", {}), std::invalid_argument);
}

}  // namespace
}  // namespace quillbox
