/*
 * Checks the upload server's naming rules without a network. IsPlainName decides whether a
 * client-given filename may be used, and IsMultipartFormData tests a Content-Type value.
 * UploadEntryChooser is fed part boundaries and piece sizes the way the post processor delivers
 * them, in the order BeginPart, any AddContent calls, then EndPart. StoredName reports which file
 * name, if any, becomes the stored entry.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "server/plain_name.h"
#include "server/upload_entry.h"

namespace quillbox {
namespace {

// One row: a name and whether IsPlainName should accept it.
struct NameCase {
  std::string name;
  bool plain;
};

TEST(PlainName, RefusesPathsDevicesAndControlCharacters) {
  // Path separators, drive colons, control characters, and the exact reserved device names are
  // refused in any letter case, with or without an extension or trailing space. Names that merely
  // resemble a device, or carry one as an extension, pass. Trailing dots and spaces are stripped
  // before judging, so "a. . ." leaves "a" while ". ." leaves nothing.
  const NameCase cases[] = {
      {"photo.jpg", true},
      {"写真.jpg", true},
      {"a b.txt", true},
      {".bashrc", true},  // a leading dot is fine
      {"a. . .", true},   // "a" is left after stripping
      {" leading space.txt", true},
      {"a%22b.txt", true},  // curl's escape of a quotation mark arrives as it is
      {"a\"b.txt", true},
      {"CONSOLE.txt", true},  // only the exact device names are reserved
      {"COM0", true},
      {"COM10.txt", true},
      {"LPT", true},
      {"xnul.txt", true},
      {"nul_.txt", true},
      {"a.con", true},  // the extension is no device name
      {"CONIN$", false},
      {"conout$.txt", false},
      {"CONIN", true},
      {"", false},
      {".", false},
      {"..", false},
      {"...", false},
      {" ", false},
      {". .", false},
      {"..\\evil.txt", false},
      {"a\\b.txt", false},
      {"a/b.txt", false},
      {"../evil.txt", false},
      {"/etc/passwd", false},
      {"C:x.txt", false},
      {"a:stream", false},
      {"NUL", false},
      {"nul", false},
      {"nul.txt", false},
      {"NUL ", false},
      {"nul .txt", false},
      {"Nul.tar.gz", false},
      {"con", false},
      {"con.tar.gz", false},
      {"PRN.txt", false},
      {"aux", false},
      {"COM1", false},
      {"COM1.log", false},
      {"com9", false},
      {"LPT1", false},
      {"lpt9.doc", false},
      {"a\nb.txt", false},
      {"a\rb.txt", false},
      {"a\tb.txt", false},
      {"a\x1b[31mb.txt", false},
      {"a\x7f.txt", false},
      {std::string("a\0b.txt", 7), false},
      {"photo.jpg\n2025/06/01 14:05  1.2.3.4 UPLoad: fake", false},
  };
  // The failure text quotes the name, so the row that failed can be found even when it holds
  // control characters.
  for (const auto& [name, plain] : cases) {
    EXPECT_EQ(IsPlainName(name), plain) << "name: \"" << name << "\"";
  }
}

TEST(MultipartContentType, IsFoundInAnyLetterCase) {
  // The match is a case-insensitive substring search, as the "text/plain; x=..." row shows, so
  // "multipart/form" alone falls short.
  EXPECT_TRUE(IsMultipartFormData("multipart/form-data; boundary=x"));
  EXPECT_TRUE(IsMultipartFormData("MULTIPART/FORM-DATA; boundary=x"));
  EXPECT_TRUE(IsMultipartFormData("Multipart/Form-Data"));
  EXPECT_TRUE(IsMultipartFormData("text/plain; x=multipart/form-data"));  // "contains"
  EXPECT_FALSE(IsMultipartFormData(""));
  EXPECT_FALSE(IsMultipartFormData("application/x-www-form-urlencoded"));
  EXPECT_FALSE(IsMultipartFormData("multipart/mixed; boundary=x"));
  EXPECT_FALSE(IsMultipartFormData("multipart/form"));
}

struct PartSpec {
  std::optional<std::string> fileName;  // nothing: a form field without a filename parameter
  std::vector<uint64_t> pieces;         // sizes of the pieces, as the post processor hands them
};

// what labels the row in failure output.
struct ChooserCase {
  const char* what;
  std::vector<PartSpec> parts;
  std::optional<std::string> stored;  // nothing: "No file"
};

TEST(UploadEntryChooser, TheLastNonEmptyFilePartIsTheEntry) {
  const ChooserCase cases[] = {
      {"no parts", {}, std::nullopt},
      {"one file", {{"photo.jpg", {16384, 16384, 100}}}, "photo.jpg"},
      {"one empty file", {{"photo.jpg", {0}}}, std::nullopt},
      {"a text field only", {{std::nullopt, {5}}}, std::nullopt},
      {"an empty filename", {{"", {10}}}, std::nullopt},
      {"field then file", {{std::nullopt, {3}}, {"a.txt", {10}}}, "a.txt"},
      {"file then field", {{"a.txt", {10}}, {std::nullopt, {3}}}, "a.txt"},
      {"two files: the last", {{"a.txt", {10}}, {"b.txt", {5}}}, "b.txt"},
      {"a later empty file does not count", {{"a.txt", {10}}, {"b.txt", {0}}}, "a.txt"},
      {"a later empty filename does not count", {{"a.txt", {10}}, {"", {7}}}, "a.txt"},
      {"the last entry is refused: no file", {{"a.txt", {10}}, {"..", {5}}}, std::nullopt},
      {"a refused entry before a good one", {{"NUL", {10}}, {"b.txt", {5}}}, "b.txt"},
      {"a refused empty part is no entry", {{"a.txt", {10}}, {"NUL", {0}}}, "a.txt"},
      {"a part opened by an empty piece", {{"a.txt", {0, 10}}}, "a.txt"},
  };
  // Each part is opened by EndPart then BeginPart, the way a boundary closes one part and opens
  // the next. The first EndPart runs with nothing open, and the final one closes the last part.
  for (const auto& [what, parts, stored] : cases) {
    UploadEntryChooser chooser;
    for (const PartSpec& part : parts) {
      chooser.EndPart();
      if (part.fileName) {
        chooser.BeginPart(std::string_view(*part.fileName));
      } else {
        chooser.BeginPart(std::nullopt);
      }
      // Pieces arrive in turn, and a part counts as non-empty if any piece has bytes, as the row
      // with a leading empty piece shows.
      for (const uint64_t size : part.pieces) chooser.AddContent(size);
    }
    chooser.EndPart();
    // For example, "a.txt" with 10 bytes followed by ".." with 5 gives no entry, because the
    // refused last part displaces it. A refused part with 0 bytes leaves "a.txt".
    EXPECT_EQ(chooser.StoredName(), stored) << what;
  }
}

TEST(UploadEntryChooser, SaysWhichPartsToStoreAndWhenOneBecomesTheEntry) {
  UploadEntryChooser chooser;
  // BeginPart classifies each part: kField without a filename, kStored for an accepted name,
  // kRefused for a rejected one. EndPart returns true only when the part it closes has just become
  // the entry.
  EXPECT_EQ(chooser.BeginPart(std::nullopt), UploadEntryChooser::PartKind::kField);
  chooser.AddContent(3);
  EXPECT_FALSE(chooser.EndPart());
  EXPECT_EQ(chooser.BeginPart("a.txt"), UploadEntryChooser::PartKind::kStored);
  chooser.AddContent(1);
  EXPECT_TRUE(chooser.EndPart());
  EXPECT_EQ(chooser.BeginPart("a/b.txt"), UploadEntryChooser::PartKind::kRefused);
  EXPECT_FALSE(chooser.EndPart());  // empty: the entry before stays
  EXPECT_EQ(chooser.StoredName(), "a.txt");
  EXPECT_FALSE(chooser.EndPart());  // nothing open
}

}  // namespace
}  // namespace quillbox
