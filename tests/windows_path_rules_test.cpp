// Windows reads paths in ways a POSIX system never does: both delimiters, drive letters,
// UNC and device prefixes, data streams, device names in any folder, dropped trailing dots and
// spaces, letter case ignored. These rules are pure text and hold on every system.
#include "host/windows_path_rules.h"

#include <gtest/gtest.h>

namespace quillbox {
namespace {

TEST(WindowsPathRules, NormalizesAsWindowsReadsPaths) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Send\\a.txt", "C:\\Send\\a.txt"},
      {"C:/Send/sub/../a.txt", "C:\\Send\\a.txt"},
      {"C:\\Send\\\\sub\\.\\a.txt", "C:\\Send\\sub\\a.txt"},
      {"C:\\Send\\a.txt. . ", "C:\\Send\\a.txt"},
      {"C:\\Send\\..\\..\\..\\x", "C:\\x"},  // never above the root
      {"C:\\", "C:\\"},
      {"\\\\server\\share\\Send\\..\\..\\x", "\\\\server\\share\\x"},
      {"\\\\?\\C:\\Send\\..\\a", "\\\\?\\C:\\a"},
      {"\\\\?\\UNC\\server\\share\\a\\..\\b", "\\\\?\\UNC\\server\\share\\b"},
      {"sub\\..\\..\\a", "..\\a"},
      {"", "."},
  };
  for (const auto& [path, normalized] : cases) {
    EXPECT_EQ(NormalizeWindowsPath(path), normalized) << path;
  }
}

TEST(WindowsPathRules, ConfinesToTheFolderAndRefusesWhatWindowsReadsOtherwise) {
  const std::string send = "C:\\Users\\me\\Send";
  const std::string base = send + "\\";
  const struct {
    std::string path;
    const char* confined;  // nullptr: refused
  } cases[] = {
      {base + "a.txt", "C:\\Users\\me\\Send\\a.txt"},
      {base + "sub\\deep\\f.txt", "C:\\Users\\me\\Send\\sub\\deep\\f.txt"},
      {base, "C:\\Users\\me\\Send"},
      {base + "sub\\..", "C:\\Users\\me\\Send"},
      {base + "写真\\ü.jpg", "C:\\Users\\me\\Send\\写真\\ü.jpg"},
      {base + "..\\SEND\\a.txt", "C:\\Users\\me\\SEND\\a.txt"},  // letter case ignored
      {base + "sub/../a.txt", "C:\\Users\\me\\Send\\a.txt"},
      {base + "\\\\server\\share", "C:\\Users\\me\\Send\\server\\share"},  // inside
      {base + "a.b.txt", "C:\\Users\\me\\Send\\a.b.txt"},
      // Climbing out, with either delimiter or both.
      {base + "..\\secret.txt", nullptr},
      {base + "../secret.txt", nullptr},
      {base + "sub\\../..\\secret.txt", nullptr},
      {base + "..\\Send2\\a.txt", nullptr},  // a sibling sharing the prefix
      {base + "..", nullptr},
      // Drives, UNC and device paths.
      {base + "C:x", nullptr},
      {base + "C:\\Windows\\win.ini", nullptr},
      {base + "\\\\?\\C:\\Windows\\win.ini", nullptr},
      // A device prefix counts only at the start: past the folder it is a plain part.
      {base + "\\\\.\\PhysicalDrive0", "C:\\Users\\me\\Send\\PhysicalDrive0"},
      {base + "\\\\.\\C:", nullptr},
      // Alternate data streams and stream types.
      {base + "a.txt:hidden", nullptr},
      {base + "a.txt::$DATA", nullptr},
      {base + "sub::$INDEX_ALLOCATION\\a.txt", nullptr},
      // Device names in any part, with or without extension, trailing blanks or dots.
      {base + "CON", nullptr},
      {base + "nul.txt", nullptr},
      {base + "sub\\aux", nullptr},
      {base + "COM1 ", nullptr},
      {base + "lpt9.tar.gz", nullptr},
      {base + "CONIN$", nullptr},
      {base + "conout$", nullptr},
      {base + "PRN\\a.txt", nullptr},
      // Parts Windows would shorten to another name.
      {base + "a.txt.", nullptr},
      {base + "a.txt ", nullptr},
      {base + "sub.\\a.txt", nullptr},
      {base + "...", nullptr},
      // Characters no file name holds.
      {base + "a?.txt", nullptr},
      {base + "*.txt", nullptr},
      {base + "a<b", nullptr},
      {base + "a|b", nullptr},
      {base + "a\"b", nullptr},
      {base + "a\tb", nullptr},
      {base + std::string("a\0b", 3), nullptr},
  };
  for (const auto& [path, confined] : cases) {
    SCOPED_TRACE(path);
    const std::optional<std::string> result = ConfineWindowsPath(path, send);
    if (confined == nullptr) {
      EXPECT_FALSE(result) << *result;
    } else {
      ASSERT_TRUE(result);
      EXPECT_EQ(*result, confined);
    }
  }
  // The folder given with a trailing delimiter, or with "/" ones, confines alike.
  EXPECT_TRUE(ConfineWindowsPath(base + "a.txt", base));
  EXPECT_TRUE(ConfineWindowsPath(base + "a.txt", "C:/Users/me/Send/"));
  EXPECT_FALSE(ConfineWindowsPath(base + "a.txt", ""));
  EXPECT_FALSE(ConfineWindowsPath("a.txt", "."));  // only absolute folders confine
  // A folder on a share.
  EXPECT_TRUE(ConfineWindowsPath("\\\\nas\\photos\\Send\\a.jpg", "\\\\nas\\photos\\Send"));
  EXPECT_FALSE(ConfineWindowsPath("\\\\nas\\photos\\Send\\..\\x", "\\\\nas\\photos\\Send"));
}

TEST(WindowsPathRules, DeviceNames) {
  for (const char* name : {"CON", "con", "Con.txt", "NUL .txt", "AUX", "PRN.tar.gz", "COM1",
                           "com9.log", "LPT1", "lpt5 ", "CONIN$", "CONOUT$.x"}) {
    EXPECT_TRUE(IsWindowsDeviceName(name)) << name;
  }
  for (const char* name :
       {"CONSOLE", "COM0", "COM10", "LPT", "xnul", "nul_", "a.con", "CONIN", "", "."}) {
    EXPECT_FALSE(IsWindowsDeviceName(name)) << name;
  }
}

}  // namespace
}  // namespace quillbox
