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

TEST(BaseDir, AppendsOneDelimiter) {
  EXPECT_EQ(MakeBaseDir("/share"), "/share/");
  EXPECT_EQ(MakeBaseDir("/share/"), "/share/");
  EXPECT_EQ(MakeBaseDir("/"), "/");
  EXPECT_EQ(MakeBaseDir(""), "");  // no folder set: nothing to share
}

struct ConfineCase {
  std::string path;
  const char* folder;
  std::optional<std::string> expected;
};

TEST(Confinement, AcceptsOnlyTheFolderAndWhatLiesInIt) {
  const ConfineCase cases[] = {
      {"/share/a.txt", "/share", "/share/a.txt"},
      {"/share/", "/share", "/share"},
      {"/share/sub/../a.txt", "/share", "/share/a.txt"},
      {"/share//sub///a.txt", "/share/", "/share/sub/a.txt"},
      {"/share/./a.txt", "/share", "/share/a.txt"},
      {"/share/../secret.txt", "/share", std::nullopt},
      {"/share/sub/../../secret.txt", "/share", std::nullopt},
      {"/share2/a.txt", "/share", std::nullopt},  // a sibling is not inside
      {"/share/..", "/share", std::nullopt},
      {"/share/a/..", "/share", "/share"},
      {"/share/a.", "/share", "/share/a."},                        // Linux keeps trailing dots
      {"/share/a \\..\\..\\x", "/share", "/share/a \\..\\..\\x"},  // "\" is a name byte
      {std::string("/share/a\0b", 10), "/share", std::nullopt},
      {"/x/a.txt", "/", "/x/a.txt"},
      {"/share/a.txt", "", std::nullopt},  // no folder set
      {"share/a.txt", "share", "share/a.txt"},
      {"share/../../a.txt", "share", std::nullopt},
  };
  for (const auto& [path, folder, expected] : cases) {
    EXPECT_EQ(ConfinePath(path, folder), expected) << path << " in " << folder;
  }
}

}  // namespace
}  // namespace quillbox
