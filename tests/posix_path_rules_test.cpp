/*
 * Tests the POSIX path rules: MakeBaseDir's single trailing delimiter, and ConfinePosixPath, which
 * collapses ".", ".." and repeated slashes and accepts a path only at or inside the folder. It
 * also tests small helpers for which only "/" separates names.
 */
#include "host/posix_path_rules.h"

#include <gtest/gtest.h>

#include "host/local_path.h"
#include "server/url_path.h"

namespace quillbox {
namespace {

TEST(BaseDir, AppendsOneDelimiter) {
  EXPECT_EQ(MakeBaseDir("/share"), "/share/");
  EXPECT_EQ(MakeBaseDir("/share/"), "/share/");
  EXPECT_EQ(MakeBaseDir("/"), "/");
  // An empty folder stays empty and is not turned into "/", the base that accepts every absolute
  // path below it.
  EXPECT_EQ(MakeBaseDir(""), "");  // no folder set: nothing to share
}

struct ConfineCase {
  std::string path;
  const char* folder;
  std::optional<std::string> expected;
};

// Worked cases: "/share/sub/../../secret.txt" climbs to "/secret.txt" and is refused.
// "/share2/a.txt" begins with the text "/share" but not with that component, so it is refused too.
// A path holding a NUL byte is refused outright, and a relative folder confines relative paths the
// same way.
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
    EXPECT_EQ(ConfinePosixPath(path, folder), expected) << path << " in " << folder;
  }
}

TEST(PosixLocalPath, DelimiterNamesAndPrograms) {
  EXPECT_EQ(ToLocalRelativePath("sub/deep/f.txt"), "sub/deep/f.txt");
  EXPECT_EQ(LastPathComponent("/share/sub/a:b\\c.txt"), "a:b\\c.txt");  // only "/" delimits
  EXPECT_TRUE(IsAbsolutePath("/share"));
  EXPECT_FALSE(IsAbsolutePath("share"));
  EXPECT_EQ(ExecutableFileName("7z"), "7z");
  EXPECT_FALSE(IsFileNameTooLong(std::string(255, 'a')));
  EXPECT_TRUE(IsFileNameTooLong(std::string(256, 'a')));
}

}  // namespace
}  // namespace quillbox
