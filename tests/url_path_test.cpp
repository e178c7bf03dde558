#include "server/url_path.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

struct DecodeCase {
  const char* input;
  std::string expected;
};

TEST(UrlElementDecoding, FollowsTheRoutesRules) {
  const DecodeCase cases[] = {
      {"", ""},
      {"a%20b.txt", "a b.txt"},
      {"a+b.txt", "a+b.txt"},  // "+" is no space
      {"100%25.txt", "100%.txt"},
      {"x%zz", "xzz"},  // "%" without two hex digits is dropped
      {"abc%4", "abc4"},
      {"abc%", "abc"},
      {"%e5%86%99%E7%9C%9F.jpg", "写真.jpg"},
      {"..%2Fsecret.txt", "../secret.txt"},
      {"%252e", "%2e"},  // decoded once only
      {"a%00b", std::string("a\0b", 3)},
      {"%%41", "A"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(DecodeUrlElement(input), expected) << input;
  }
}

}  // namespace
}  // namespace quillbox
