// The Windows host layer's path rules, enumeration and share page, on real files under Wine.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>

#include "host/executable_dir.h"
#include "host/folder_listing.h"
#include "host/local_path.h"
#include "page/share_page.h"
#include "server/url_path.h"
#include "windows_folder.h"

namespace quillbox {
namespace {

TEST(WindowsLocalPath, DelimitersBaseDirsAndNames) {
  // A delimiter is appended only when the path lacks a trailing "\" or "/"; an empty path stays
  // empty rather than becoming a root.
  EXPECT_EQ(MakeBaseDir("C:\\Users\\me\\Send"), "C:\\Users\\me\\Send\\");
  EXPECT_EQ(MakeBaseDir("C:\\Users\\me\\Send\\"), "C:\\Users\\me\\Send\\");
  EXPECT_EQ(MakeBaseDir("C:\\Users\\me\\Send/"), "C:\\Users\\me\\Send/");  // "/" ends it too
  EXPECT_EQ(MakeBaseDir(""), "");
  EXPECT_EQ(ToLocalRelativePath("sub/deep/f.txt"), "sub\\deep\\f.txt");
  EXPECT_EQ(LastPathComponent("sub\\deep\\f.txt"), "f.txt");
  // Text after a ":" stream separator counts as the last component.
  EXPECT_EQ(LastPathComponent("C:\\Send\\a.txt:hidden"), "hidden");
  EXPECT_EQ(ExecutableFileName("7z"), "7z.exe");
  // Absolute means a drive letter followed by a delimiter, a leading "\\" or the "\\?\" prefix.
  // The drive-relative "C:x" and the root-relative "\Send" are not absolute.
  const std::pair<const char*, bool> absolute[] = {
      {"C:\\Send", true}, {"c:/Send", true},      {"\\\\server\\share", true},
      {"C:x", false},     {"\\Send", false},      {"Send", false},
      {"", false},        {"\\\\?\\C:\\x", true},
  };
  for (const auto& [path, expected] : absolute) EXPECT_EQ(IsAbsolutePath(path), expected) << path;
  // The limit is 255 and is counted in UTF-16 units, not bytes, so a name of 256 units is too long
  // while 765 bytes of CJK can still fit.
  EXPECT_FALSE(IsFileNameTooLong(std::string(255, 'a')));
  EXPECT_TRUE(IsFileNameTooLong(std::string(256, 'a')));
  std::string japanese;
  for (int i = 0; i < 255; ++i) japanese += "写";  // 765 bytes, 255 UTF-16 units
  EXPECT_FALSE(IsFileNameTooLong(japanese));
}

TEST(WindowsLocalPath, ConfinementRefusesWhatWindowsReadsOtherwise) {
  const std::string send = "C:\\Users\\me\\Send";
  const std::string base = MakeBaseDir(send);
  EXPECT_EQ(ConfineLocalPath(base + ToLocalRelativePath("sub/f.txt"), send),
            "C:\\Users\\me\\Send\\sub\\f.txt");
  // The result keeps the spelling of the path, not of the folder argument.
  EXPECT_EQ(ConfineLocalPath(base + "SUB\\F.TXT", "c:\\users\\ME\\send"),
            "C:\\Users\\me\\Send\\SUB\\F.TXT");  // letter case does not matter
  // Joined to the folder, a UNC form is just repeated delimiters: a path inside it.
  EXPECT_EQ(ConfineLocalPath(base + "\\\\server\\share\\x", send),
            "C:\\Users\\me\\Send\\server\\share\\x");
  // Refused: climbing out with either delimiter, drive-relative and other absolute paths, device
  // prefixes, data streams, device names in any folder, trailing dots or spaces, and bytes that
  // are not UTF-8.
  const char* refused[] = {
      "..\\secret.txt",
      "sub\\..\\..\\secret.txt",
      "..//secret.txt",
      "C:x",
      "C:\\Windows\\x",
      "\\\\?\\C:\\x",
      "\\\\.\\CON",
      "a.txt:hidden",
      "a.txt::$DATA",
      "dir::$INDEX_ALLOCATION",
      "CON",
      "nul.txt",
      "COM1 ",
      "CONIN$",
      "CONOUT$",
      "sub\\aux.c",
      "a.txt.",
      "a.txt ",
      "sub.\\a.txt",
      "a\xff.txt",  // not UTF-8
  };
  for (const char* name : refused) {
    EXPECT_EQ(ConfineLocalPath(base + name, send), std::nullopt) << name;
  }
}

// Hidden or system attributes do not drop files; folders with either attribute become
// kHiddenFolder.
TEST(WindowsFolderListing, HiddenAndSystemFilesListedSuchFoldersNot) {
  const test::WindowsFolder folder;
  test::WriteTestFile(folder / "plain.txt", "12345");
  test::WriteTestFile(folder / "hidden.txt", "h");
  test::WriteTestFile(folder / "system.txt", "s");
  test::WriteTestFile(folder / "写真.jpg", "jpeg");
  for (const char* name : {"docs", "hidden-dir", "system-dir", "フォルダ"}) {
    ASSERT_TRUE(CreateDirectoryW(test::Wide(folder / name).c_str(), nullptr)) << name;
  }
  ASSERT_TRUE(SetFileAttributesW(test::Wide(folder / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(test::Wide(folder / "system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM));
  ASSERT_TRUE(SetFileAttributesW(test::Wide(folder / "hidden-dir").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(test::Wide(folder / "system-dir").c_str(), FILE_ATTRIBUTE_SYSTEM));

  const std::optional<FolderListing> listing = ListFolder(folder.Base());
  ASSERT_TRUE(listing);
  EXPECT_TRUE(listing->id);
  const auto kindOf = [&](const std::string& name) -> std::optional<FolderEntry::Kind> {
    for (const FolderEntry& entry : listing->entries) {
      if (entry.name == name) return entry.kind;
    }
    return std::nullopt;
  };
  using Kind = FolderEntry::Kind;
  EXPECT_EQ(kindOf("plain.txt"), Kind::kFile);
  EXPECT_EQ(kindOf("hidden.txt"), Kind::kFile);
  EXPECT_EQ(kindOf("system.txt"), Kind::kFile);
  EXPECT_EQ(kindOf("写真.jpg"), Kind::kFile);
  EXPECT_EQ(kindOf("docs"), Kind::kFolder);
  EXPECT_EQ(kindOf("フォルダ"), Kind::kFolder);
  EXPECT_EQ(kindOf("hidden-dir"), Kind::kHiddenFolder);
  EXPECT_EQ(kindOf("system-dir"), Kind::kHiddenFolder);
  // Eight entries: four files and four folders.
  EXPECT_EQ(listing->entries.size(), 8u);  // "." and ".." left out

  // A missing folder and a file given as a folder both give nullopt.
  EXPECT_FALSE(ListFolder(folder / "missing\\"));
  EXPECT_FALSE(ListFolder(folder / "plain.txt\\"));
}

TEST(WindowsFolderListing, SizesBeyondFourGiBAreExact) {
  const test::WindowsFolder folder;
  const std::string path = folder / "big.bin";
  {
    HANDLE file = CreateFileW(test::Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    // 5 GiB + 3 is 5368709123, above the 4294967296 that 32 bits hold; a 32-bit size would read as
    // 1073741827.
    size.QuadPart = (5LL << 30) + 3;  // sparse on the Linux file system under Wine
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);
  }
  const std::optional<FolderListing> listing = ListFolder(folder.Base());
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->entries.size(), 1u);
  EXPECT_EQ(listing->entries[0].size, (5LL << 30) + 3);
}

TEST(WindowsSharePage, ListsHiddenFilesButNeitherListsNorWalksHiddenFolders) {
  const test::WindowsFolder folder;
  ASSERT_TRUE(CreateDirectoryW(test::Wide(folder / "sub").c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(test::Wide(folder / "secret").c_str(), nullptr));
  test::WriteTestFile(folder / "sub\\deep.txt", "d");
  test::WriteTestFile(folder / "secret\\inside.txt", "i");
  test::WriteTestFile(folder / "hidden.txt", "h");
  ASSERT_TRUE(SetFileAttributesW(test::Wide(folder / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
  ASSERT_TRUE(SetFileAttributesW(test::Wide(folder / "secret").c_str(), FILE_ATTRIBUTE_HIDDEN));

  // Links use "/" although local paths use "\". The hidden folder is walked neither for links nor
  // for a zip link, so neither its name nor its file appears anywhere in the page.
  const std::string page = GenerateFileListHTML(MakeBaseDir(folder.Base()));
  EXPECT_NE(page.find("downloadWithProgress('/download/hidden.txt','hidden.txt')"),
            std::string::npos);
  // The nested file is found, which shows that an ordinary subfolder is walked.
  EXPECT_NE(page.find("'/download/sub/deep.txt'"), std::string::npos);  // "/" in links
  EXPECT_NE(page.find("'/downloadzipfolder/sub.zip'"), std::string::npos);
  EXPECT_EQ(page.find("secret"), std::string::npos);
  EXPECT_EQ(page.find("inside.txt"), std::string::npos);
}

TEST(WindowsExecutableDir, IsTheFolderOfThisProgram) {
  const std::string dir = ExecutableDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '\\');
  // The directory ends in "\", so appending the test binary's own name gives a file that must
  // exist.
  EXPECT_NE(GetFileAttributesW(test::Wide(dir + "quillbox_windows_tests.exe").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace quillbox
