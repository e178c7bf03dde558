/*
 * Checks reading and writing of the config.ini folder settings through Ini_Read, Ini_Write and
 * SettingsFilePath. One table lists file contents with the FolderSettings that Ini_Read must
 * return. Another lists starting contents and values with the exact bytes Ini_Write must leave,
 * and a round-trip test ties the two together. The remaining tests use a lowered file size limit,
 * a missing folder, values with line breaks and a directory. They check that failures throw
 * std::system_error, that the old file survives a failed rewrite and that a rewrite keeps the
 * file's permission bits.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "support/temp_folder.h"

namespace quillbox {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// The UTF-8 byte-order mark. The tests expect it to be skipped on reading and kept on writing.
const std::string kBom = "\xEF\xBB\xBF";

// The bytes of a UTF-16 file with its byte-order mark.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  // The mark comes first, then each char16_t unit as two bytes. Unit 0x1234 gives bytes 12 34
  // big-endian and 34 12 little-endian. A character outside the basic plane is already two
  // surrogate units in a u16string, so it comes out as four bytes.
  std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}

}  // namespace

// Lets gtest print a FolderSettings in failure messages as, for example, {SEND="/s", REC=""}
// instead of a raw byte dump.
static void PrintTo(const FolderSettings& settings, std::ostream* out) {
  *out << "{SEND=\"" << settings.sendFolder << "\", REC=\"" << settings.receiveFolder << "\"}";
}

namespace {

struct ReadCase {
  const char* name;
  std::optional<std::string> file;  // nullopt: no config.ini at all
  FolderSettings expected;
};

// The cases fix the reading rules. Section and key names match in any case and with blanks around
// them, and values are trimmed and lose one matching pair of quotes. Only the first value inside
// [FOLDER] counts, but a later [FOLDER] section is still searched. Lines starting with ';' and
// lines without '=' are skipped, and CR, LF or CRLF may end a line.
TEST(SettingsFileRead, FollowsTheReadingRules) {
  const ReadCase cases[] = {
      {"no file", std::nullopt, {"", ""}},
      {"empty file", "", {"", ""}},
      {"both keys",
       "[FOLDER]\r\nSEND=/home/a/send\r\nREC=/home/a/rec\r\n",
       {"/home/a/send", "/home/a/rec"}},
      {"only SEND", "[FOLDER]\r\nSEND=/s\r\n", {"/s", ""}},
      {"no FOLDER section", "[OTHER]\r\nSEND=/s\r\nREC=/r\r\n", {"", ""}},
      {"lower-case names", "[folder]\nsend=/s\nrec=/r\n", {"/s", "/r"}},
      {"mixed-case names, blanks in header", "[ Folder ]\nSeNd=/s\n", {"/s", ""}},
      {"blanks around names and values", "[FOLDER]\n  SEND \t=  /a b \t\n", {"/a b", ""}},
      {"double quotes", "[FOLDER]\nSEND=\"/a b\"\nREC= \" /r \" \n", {"/a b", " /r "}},
      {"single quotes", "[FOLDER]\nSEND='/s'\n", {"/s", ""}},
      {"mismatched quotes stay", "[FOLDER]\nSEND=\"/s'\nREC='/r\n", {"\"/s'", "'/r"}},
      {"one quote character stays", "[FOLDER]\nSEND=\"\n", {"\"", ""}},
      {"two quotes read as empty", "[FOLDER]\nSEND=\"\"\n", {"", ""}},
      {"only one pair removed", "[FOLDER]\nSEND=\"\"/s\"\"\n", {"\"/s\"", ""}},
      {"equals sign in the value", "[FOLDER]\nSEND=/a=b\n", {"/a=b", ""}},
      {"Japanese path",
       "[FOLDER]\nSEND=/home/太郎/共有 フォルダ\n",
       {"/home/太郎/共有 フォルダ", ""}},
      {"UTF-8 byte-order mark", kBom + "[FOLDER]\r\nSEND=/s\r\n", {"/s", ""}},
      {"UTF-16LE with mark", Utf16(u"[FOLDER]\nSEND=/忽\n", false), {"/忽", ""}},
      {"UTF-16BE with mark, astral character", Utf16(u"[FOLDER]\r\nREC=/𝄞\r\n", true), {"", "/𝄞"}},
      {"keys in other sections and comments ignored",
       "SEND=/top\n[OTHER]\nSEND=/other\n[FOLDER]\n;SEND=/comment\nSEND=/s\n",
       {"/s", ""}},
      {"first of repeated keys", "[FOLDER]\nSEND=/first\nSEND=/second\n", {"/first", ""}},
      {"repeated section continues the search",
       "[FOLDER]\nSEND=/s\n[FOLDER]\nREC=/r\n",
       {"/s", "/r"}},
      {"CR-only line ends, no final line end", "[FOLDER]\rSEND=/s\rREC=/r", {"/s", "/r"}},
      {"line without equals sign ignored", "[FOLDER]\nSEND\nREC=/r\n", {"", "/r"}},
  };
  for (const auto& [name, file, expected] : cases) {
    TempFolder temp;
    // SettingsFilePath gets the folder with a trailing slash and returns the config.ini path
    // inside it.
    const std::string path = SettingsFilePath(temp.Path().string() + "/");
    // With no file written, the case checks that a missing config.ini reads as two empty values.
    if (file) WriteFile(path, *file);
    EXPECT_EQ(Ini_Read(path), expected) << name;
  }
}

struct WriteCase {
  const char* name;
  std::optional<std::string> file;
  FolderSettings values;
  std::string expected;
};

// Each case compares the whole file after Ini_Write. Lines end in CRLF, and existing keys are
// rewritten in place with their own spelling and no blanks around '='. A missing key goes after
// the last line of its section, with one blank line before the next section, and a missing section
// is appended after a blank line. Runs of blank lines shrink to one, and a byte-order mark or
// UTF-16 encoding is kept.
TEST(SettingsFileWrite, WritesExactlyTheseBytes) {
  const WriteCase cases[] = {
      {"new file: three CRLF lines",
       std::nullopt,
       {"/home/a/send", "/home/a/rec"},
       "[FOLDER]\r\nSEND=/home/a/send\r\nREC=/home/a/rec\r\n"},
      {"empty receive folder", std::nullopt, {"/s", ""}, "[FOLDER]\r\nSEND=/s\r\nREC=\r\n"},
      {"empty file", "", {"/s", "/r"}, "[FOLDER]\r\nSEND=/s\r\nREC=/r\r\n"},
      {"values written exactly, blanks and quotes included",
       std::nullopt,
       {" /s ", "\"/r\""},
       "[FOLDER]\r\nSEND= /s \r\nREC=\"/r\"\r\n"},
      {"Japanese path",
       std::nullopt,
       {"/home/太郎/送る", "/home/太郎/受け取る"},
       "[FOLDER]\r\nSEND=/home/太郎/送る\r\nREC=/home/太郎/受け取る\r\n"},
      {"keys kept in place with their spelling, LF becomes CRLF",
       "[folder]\nrec = \"/old rec\"\nsend=/old\n",
       {"/s", "/r"},
       "[folder]\r\nrec=/r\r\nsend=/s\r\n"},
      {"missing key appended to its section",
       "[FOLDER]\r\nSEND=/old\r\n; end of folder\r\n[OTHER]\r\nx=1\r\n",
       {"/s", "/r"},
       "[FOLDER]\r\nSEND=/s\r\n; end of folder\r\nREC=/r\r\n\r\n[OTHER]\r\nx=1\r\n"},
      {"missing section appended",
       "[OTHER]\r\nx = 1\r\n",
       {"/s", "/r"},
       "[OTHER]\r\nx=1\r\n\r\n[FOLDER]\r\nSEND=/s\r\nREC=/r\r\n"},
      {"comments, other sections and stray lines kept, blank lines normalised",
       "; Quillbox\n\n\n[A]\n; about a\n  a1 = one  \nstray line\n\n\n[FOLDER]\n;keep\nSEND=/old\n"
       "\n[B]\nb=\n",
       {"/s", "/r"},
       "; Quillbox\r\n\r\n[A]\r\n; about a\r\na1=one\r\nstray line\r\n\r\n[FOLDER]\r\n;keep\r\n"
       "SEND=/s\r\nREC=/r\r\n\r\n[B]\r\nb=\r\n"},
      {"byte-order mark kept",
       kBom + "[FOLDER]\nSEND=/old\n",
       {"/s", "/r"},
       kBom + "[FOLDER]\r\nSEND=/s\r\nREC=/r\r\n"},
      {"UTF-16LE kept",
       Utf16(u"[FOLDER]", false),
       {"/", "忽"},
       Utf16(u"[FOLDER]\r\nSEND=/\r\nREC=忽\r\n", false)},
      {"UTF-16BE kept",
       Utf16(u"[FOLDER]\nSEND=x", true),
       {"/𝄞", ""},
       Utf16(u"[FOLDER]\r\nSEND=/𝄞\r\nREC=\r\n", true)},
  };
  for (const auto& [name, file, values, expected] : cases) {
    TempFolder temp;
    const std::string path = temp / "config.ini";
    if (file) WriteFile(path, *file);
    Ini_Write(path, values);
    EXPECT_EQ(ReadFile(path), expected) << name;
    // Only config.ini may remain in the folder, so any temporary file used for the rewrite must be
    // gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1)
        << name << ": a temporary file was left behind";
  }
}

// Writes each sample and reads it back. Values with '=', ';', '#' or backslashes survive, while
// quotes and outer blanks are lost, because reading trims and unquotes what writing stores as
// given.
TEST(SettingsFile, WhatIsWrittenReadsBack) {
  const FolderSettings samples[] = {
      {"/home/太郎/共有", "/mnt/受信 箱"},
      {"/s", ""},
      {"/with=equals;and#marks", "C:\\Users\\x"},
      {"\"/quoted\"", " /padded "},  // the format trims and unquotes: these do not survive
  };
  TempFolder temp;
  const std::string path = SettingsFilePath(temp.Path().string() + "/");
  EXPECT_EQ(path, temp.Path().string() + "/config.ini");
  for (const FolderSettings& sample : samples) {
    Ini_Write(path, sample);
    const FolderSettings read = Ini_Read(path);
    // Comparing addresses picks out the fourth sample, the one expected to change.
    if (&sample == &samples[3]) {
      EXPECT_EQ(read, (FolderSettings{"/quoted", "/padded"}));
    } else {
      EXPECT_EQ(read, sample);
    }
  }
}

// Lowers the file size limit for this process, so a write fails part-way as on a full disk.
class FileSizeLimit {
 public:
  // Saves the current file size limit and SIGXFSZ handler, then lowers the soft limit. Ignoring
  // SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the test process.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedSignal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Puts back the saved limit and signal handler when the scope ends, so later tests write
  // normally.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, savedSignal_);
  }
  // Copying is deleted so the saved settings are restored only once.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t savedSignal_ = SIG_DFL;
};

TEST(SettingsFile, AFailedWriteKeepsTheOldFileAndReportsIt) {
  TempFolder temp;
  const std::string path = temp / "config.ini";
  const std::string old = "; mine\r\n[FOLDER]\r\nSEND=/old\r\nREC=/old\r\n";
  WriteFile(path, old);
  {
    // old is 39 bytes, so the limit is 43. The old contents would fit, but the longer replacement
    // cannot, and the write fails part-way.
    const FileSizeLimit limit(old.size() + 4);
    EXPECT_THROW(Ini_Write(path, {"/a/much/longer/send/folder", "/r"}), std::system_error);
  }
  // The old bytes must be intact and no partial or temporary file may remain beside them.
  EXPECT_EQ(ReadFile(path), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);

  // Both a folder that does not exist and a value holding a line break and a section header must
  // throw. The second must leave the file untouched.
  EXPECT_THROW(Ini_Write(temp / "missing/config.ini", {"/s", "/r"}), std::system_error);
  EXPECT_THROW(Ini_Write(path, {"/s\n[FOLDER]\nREC=/etc", "/r"}), std::system_error);
  EXPECT_EQ(ReadFile(path), old);

  // The file is written out after each value, so the send folder is saved before REC fails.
  EXPECT_THROW(Ini_Write(path, {"/new", "/r\r\nSEND=/etc"}), std::system_error);
  // SEND=/new is saved while REC=/old is kept, so the failure came after SEND was written. That
  // rewrite also put a blank line before [FOLDER].
  EXPECT_EQ(ReadFile(path), "; mine\r\n\r\n[FOLDER]\r\nSEND=/new\r\nREC=/old\r\n");

  fs::create_directory(temp / "folder.ini");  // unreadable as a file: an error, not empty values
  EXPECT_THROW(Ini_Read(temp / "folder.ini"), std::system_error);
}

// The bits set here, rw-r----- (0640), must still be there after the rewrite.
TEST(SettingsFile, RewriteKeepsTheFilesPermissions) {
  TempFolder temp;
  const std::string path = temp / "config.ini";
  WriteFile(path, "[FOLDER]\r\n");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Ini_Write(path, {"/s", "/r"});
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

}  // namespace
}  // namespace quillbox
