/*
 * Tests the page's text helpers: SizeText, also under a foreign numeric locale, and the three
 * escaping functions, checked on one input table so the rules for HTML text, URL paths and quoted
 * arguments can be compared per input.
 */
#include "page/page_text.h"

#include <gtest/gtest.h>

#include <clocale>

namespace quillbox {
namespace {

TEST(SizeText, UsesBytesKilobytesAndMegabytes) {
  // Example: 1536 / 1024 is 1.5, shown as "1.5 KB"; 1048575 is 1023.999 KB, which rounds to
  // "1024.0 KB" because MB starts only at 1048576.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0 B"},          {1023, "1023 B"},          {1024, "1.0 KB"},
      {1536, "1.5 KB"},    {2048, "2.0 KB"},          {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"}, {5368709120, "5120.0 MB"},  // no unit above MB
  };
  for (const auto& [size, expected] : cases) EXPECT_EQ(SizeText(size), expected) << size;
}

TEST(SizeText, IgnoresTheProcessLocale) {
  // The window toolkit switches the C locale to the user's; the page must still use ".".
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The string setlocale returns can change with the next setlocale call, so it is copied before
  // switching.
  const std::string saved = previous ? previous : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no German locale";
  EXPECT_EQ(SizeText(1536), "1.5 KB");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

struct EscapeCase {
  std::string input;
  const char* text;
  const char* path;
  const char* argument;
};

// In the path column a "%" produced by encoding is encoded again, so a blank becomes %20 and then
// %2520, while "/" and "~" pass through unchanged.
TEST(PageEscaping, EachContextHasItsRule) {
  const EscapeCase cases[] = {
      {"a.txt", "a.txt", "a.txt", "a.txt"},
      {"a b.txt", "a b.txt", "a%2520b.txt", "a b.txt"},
      {"it's.txt", "it&#39;s.txt", "it%2527s.txt", "it\\'s.txt"},
      {"100%.txt", "100%.txt", "100%2525.txt", "100%25.txt"},
      {"a&b<c>\"d", "a&amp;b&lt;c&gt;&quot;d", "a%2526b%253Cc%253E%2522d",
       "a&amp;b&lt;c&gt;&quot;d"},
      {"back\\slash", "back\\slash", "back%255Cslash", "back\\\\slash"},
      {"tab\there\n", "tab\there\n", "tab%2509here%250A", "tab\\u0009here\\u000A"},
      {"写真.jpg", "写真.jpg", "%25E5%2586%2599%25E7%259C%259F.jpg", "写真.jpg"},
      {"docs/old", "docs/old", "docs/old", "docs/old"},
      {"a+b~c_d-e.f", "a+b~c_d-e.f", "a%252Bb~c_d-e.f", "a+b~c_d-e.f"},
  };
  for (const auto& [input, text, path, argument] : cases) {
    EXPECT_EQ(TextEscaped(input), text) << input;
    EXPECT_EQ(PathEncoded(input), path) << input;
    EXPECT_EQ(ArgumentEscaped(input), argument) << input;
  }
}

}  // namespace
}  // namespace quillbox
