/*
 * Checks GenerateFileListHTML, which turns a folder tree into the share page, against an expected
 * page built here. kHeadPieces holds the page start, one array entry per piece: style sheet,
 * header with the upload and ZIP buttons, the upload and download scripts, and the opening of the
 * listing div. kTailPieces closes that div and the document. Page wraps a listing between them,
 * and FileItem and FolderItem build the expected list items, so each test only has to describe its
 * tree. The tests cover byte-exact output, empty or missing roots, ordering, per-context escaping
 * of names, symbolic links and unreadable folders.
 */
#include "page/share_page.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace quillbox {
namespace {

using test::TempFolder;
using test::WriteFile;

// The page pieces in order, one per entry, as a second, independent transcription of the page.
constexpr const char* kHeadPieces[] = {
    "<style>",                                                                     // 1
    "body { font-size: 20px; line-height: 1.6; margin:0; padding:0; }",            // 2
    "a { font-size: 20px; }",                                                      // 3
    "li { margin-bottom: 8px; }",                                                  // 4
    "input[type=\"file\"], .header-btn {",                                         // 5
    "  width:100%;",                                                               // 6
    "  padding:12px;",                                                             // 7
    "  font-size:20px;",                                                           // 8
    "  border:1px solid #ccc;",                                                    // 9
    "  border-radius:5px;",                                                        // 10
    "  background:white;",                                                         // 11
    "}",                                                                           // 12
    ".upload-btn { background:#4caf50; color:white; }",                            // 13
    ".zip-btn { background:#2196F3; color:white; }",                               // 14
    "@media (min-width: 600px) {",                                                 // 15
    "  .header-buttons { flex-direction: row; align-items:center; }",              // 16
    "  input[type=\"file\"], .header-btn {",                                       // 17
    "    width:auto;",                                                             // 18
    "    padding:10px 20px;",                                                      // 19
    "    font-size:18px;",                                                         // 20
    "  }",                                                                         // 21
    "}",                                                                           // 22
    "@media (max-width: 599px) {",                                                 // 23
    "  .header-buttons { flex-direction: column; align-items:stretch; }",          // 24
    "}",                                                                           // 25
    ".header-btn {",                                                               // 26
    "  box-shadow: 0px 3px 6px rgba(0,0,0,0.25);",                                 // 27
    "  transition: all 0.1s ease-in-out;",                                         // 28
    "}",                                                                           // 29
    ".header-btn:hover {",                                                         // 30
    "  box-shadow: 0px 5px 10px rgba(0,0,0,0.30);",                                // 31
    "  transform: translateY(-1px);",                                              // 32
    "}",                                                                           // 33
    ".header-btn:active {",                                                        // 34
    "  box-shadow: 0px 1px 3px rgba(0,0,0,0.20);",                                 // 35
    "  transform: translateY(1px);",                                               // 36
    "  filter: brightness(85%);",                                                  // 37
    "}",                                                                           // 38
    "</style>",                                                                    // 39
    "<div id=\"fixedHeader\" style=\"position:sticky;top:0;left:0;width:100%;box-sizing:border-box;",     // 40
    "background:white;z-index:999;padding:10px;border-bottom:1px solid #ccc;\">",  // 41
    "<div class=\"header-row\" style=\"display:flex;gap:10px;flex-wrap:wrap;\">",  // 42
    "<input type=\"file\" id=\"uploadFile\" class=\"header-btn\">",                // 43
    "<button onclick=\"uploadWithProgress()\" class=\"header-btn "
    "upload-btn\">アップロード</button>",  // 44
    "</div>",                              // 45
    "<div class=\"header-row\" "
    "style=\"display:flex;gap:10px;flex-wrap:wrap;margin-top:10px;\">",               // 46
    "<button onclick=\"downloadWithProgress('/downloadzip/all.zip','all.zip');\" ",   // 47
    "class=\"header-btn zip-btn\">📦 全ファイルをZIPにまとめてダウンロード</button>",  // 48
    "</div>",                                                                         // 49
    "<div id=\"progressBox\" "
    "style=\"width:100%;background:#eee;border-radius:5px;height:18px;margin-top:10px;\">",  // 50
    "<div id=\"progressBar\" "
    "style=\"width:0%;height:100%;background:#2196F3;border-radius:5px;\"></div>",      // 51
    "</div>",                                                                           // 52
    "</div>",                                                                           // 53
    "<script>",                                                                         // 54
    "function uploadWithProgress() {",                                                  // 55
    "document.getElementById(\"progressBar\").style.background = \"#4caf50\";",         // 56
    "const fileInput = document.getElementById(\"uploadFile\");",                       // 57
    "if (!fileInput.files.length) { alert(\"ファイルを選択してください\"); return; }",  // 58
    "const file = fileInput.files[0];",                                                 // 59
    "const formData = new FormData();",                                                 // 60
    "formData.append(\"file\", file);",                                                 // 61
    "const xhr = new XMLHttpRequest();",                                                // 62
    "xhr.open(\"POST\", \"/upload\");",                                                 // 63
    "xhr.upload.onprogress = function(e) {",                                            // 64
    "if (e.lengthComputable) {",                                                        // 65
    "const percent = Math.floor((e.loaded / e.total) * 100);",                          // 66
    "document.getElementById(\"progressBar\").style.width = percent + \"%\";",          // 67
    "}",                                                                                // 68
    "};",                                                                               // 69
    "xhr.onload = function() {",                                                        // 70
    "if (xhr.status === 200) {",                                                        // 71
    "alert(\"アップロード完了: \" + file.name);",                                       // 72
    "document.getElementById(\"progressBar\").style.width = \"100%\";",                 // 73
    "} else {",                                                                         // 74
    "alert(\"アップロード失敗\");",                                                     // 75
    "}",                                                                                // 76
    "};",                                                                               // 77
    "xhr.send(formData);",                                                              // 78
    "}",                                                                                // 79
    "</script>",                                                                        // 80
    "<script>",                                                                         // 81
    "async function downloadWithProgress(url, filename) {",                             // 82
    "document.getElementById(\"progressBar\").style.background = \"#2196F3\";",         // 83
    "document.getElementById(\"progressBar\").style.width = \"0%\";",                   // 84
    "const response = await fetch(url);",                                               // 85
    "const reader = response.body.getReader();",                                        // 86
    "const contentLength = +response.headers.get(\"Content-Length\");",                 // 87
    "let receivedLength = 0;",                                                          // 88
    "let chunks = [];",                                                                 // 89
    "while (true) {",                                                                   // 90
    "const {done, value} = await reader.read();",                                       // 91
    "if (done) break;",                                                                 // 92
    "chunks.push(value);",                                                              // 93
    "receivedLength += value.length;",                                                  // 94
    "const percent = Math.floor((receivedLength / contentLength) * 100);",              // 95
    "document.getElementById(\"progressBar\").style.width = percent + \"%\";",          // 96
    "}",                                                                                // 97
    "const blob = new Blob(chunks);",                                                   // 98
    "const link = document.createElement(\"a\");",                                      // 99
    "link.href = URL.createObjectURL(blob);",                                           // 100
    "link.download = filename;",                                                        // 101
    "link.click();",                                                                    // 102
    "};",                                                                               // 103
    "</script>",                                                                        // 104
    "<div style=\"margin-top:10px;\">",                                                // 105
};
// Closes the div opened by the last head piece, then the body and the document.
constexpr const char* kTailPieces[] = {"</div>", "</body></html>"};

// The pieces are joined with nothing between them, so the expected page has no line breaks at all,
// which the empty-listing test also checks.
std::string Head() {
  std::string head;
  for (const char* piece : kHeadPieces) head += piece;
  return head;
}

// Everything that depends on the tree lies between the fixed head and tail. listing is the outer
// <ul> with its items.
std::string Page(const std::string& listing) {
  return Head() + listing + kTailPieces[0] + kTailPieces[1];
}

// path is the link's URL path under /download/ in the form the page must hold, already encoded.
// name appears twice, as the filename argument to downloadWithProgress and as the link text, and
// size follows in full-width parentheses. For plain names both forms equal the raw name.
std::string FileItem(const std::string& path, const std::string& name, const std::string& size) {
  return "<li><a href=\"javascript:downloadWithProgress('/download/" + path + "','" + name +
         "')\">" + name + "</a>（" + size + "）</li>";
}

// A folder item shows the name in bold and a [ZIP] link to /downloadzipfolder/<path>.zip that
// saves as <name>.zip. Then comes the folder's own listing, which is a nested <ul>, or "<ul></ul>"
// when nothing in it is listed.
std::string FolderItem(const std::string& path, const std::string& name,
                       const std::string& listing) {
  return "<li><b>" + name + "</b> <a href=\"javascript:downloadWithProgress('/downloadzipfolder/" +
         path + ".zip','" + name + ".zip')\">[ZIP]</a>" + listing + "</li>";
}

// The whole page must match. At each level files come before subfolders, each folder is a nested
// <ul> and paths are relative to the root. Sizes show as 2048 bytes → "2.0 KB", 3 → "3 B" and 0 →
// "0 B".
TEST(SharePage, SmallTreeByteForByte) {
  TempFolder root;
  WriteFile(root / "a.txt", std::string(2048, 'x'));
  WriteFile(root / "docs/b.txt", "abc");
  WriteFile(root / "docs/old/c.txt", "");
  WriteFile(root / ".hidden/secret.txt", "s");  // a dot-folder is neither listed nor walked

  const std::string expected = Page(
      "<ul>" + FileItem("a.txt", "a.txt", "2.0 KB") +
      FolderItem("docs", "docs",
                 "<ul>" + FileItem("docs/b.txt", "b.txt", "3 B") +
                     FolderItem("docs/old", "old",
                                "<ul>" + FileItem("docs/old/c.txt", "c.txt", "0 B") + "</ul>") +
                     "</ul>") +
      "</ul>");
  // The root is passed with a trailing slash, as in every test here.
  EXPECT_EQ(GenerateFileListHTML(root.Path().string() + "/"), expected);
}

// An empty root, a root that does not exist and an empty path all give the same page with an empty
// <ul></ul>, not an error.
TEST(SharePage, EmptyMissingOrUnsetFolderGivesAnEmptyListing) {
  TempFolder root;
  const std::string empty = Page("<ul></ul>");
  EXPECT_EQ(GenerateFileListHTML(root.Path().string() + "/"), empty);
  EXPECT_EQ(GenerateFileListHTML(root.Path().string() + "/missing/"), empty);
  EXPECT_EQ(GenerateFileListHTML(""), empty);
  const std::string page = GenerateFileListHTML("");
  EXPECT_TRUE(page.starts_with("<style>"));
  EXPECT_TRUE(page.ends_with("</body></html>"));
  // Neither a newline nor a carriage return may appear anywhere in the page.
  EXPECT_EQ(page.find('\n'), std::string::npos);
  EXPECT_EQ(page.find('\r'), std::string::npos);
}

// Files come first even when a folder name sorts before them, as "aaa" does before "zzz.txt". Only
// dot-folders are skipped: .profile is listed as a file, and a folder holding only .keep still
// shows it.
TEST(SharePage, FilesComeBeforeFoldersAndDotFilesAreListed) {
  TempFolder root;
  WriteFile(root / "aaa/inner.txt", "1");
  WriteFile(root / "zzz.txt", "2");
  WriteFile(root / ".profile", "3");
  WriteFile(root / "empty/.keep", "");
  const std::string page = GenerateFileListHTML(root.Path().string() + "/");
  // The position of the first folder item is what both file items are compared against.
  const size_t folder = page.find("<li><b>aaa</b>");
  ASSERT_NE(folder, std::string::npos);
  EXPECT_LT(page.find(FileItem("zzz.txt", "zzz.txt", "1 B")), folder);
  EXPECT_LT(page.find(FileItem(".profile", ".profile", "1 B")), folder);
  EXPECT_NE(page.find(FolderItem("empty", "empty",
                                 "<ul>" + FileItem("empty/.keep", ".keep", "0 B") + "</ul>")),
            std::string::npos);
}

// One name reaches the page in three contexts with three escapings. In the URL path each special
// byte is percent-encoded and the '%' of each code is encoded again, so an apostrophe becomes %27
// and then %2527; the browser decodes a javascript: URL once before running it, which leaves %27
// in the request. The filename argument escapes the apostrophe with a backslash and uses entities
// for <, >, & and ", which the HTML parser turns back into characters. The link text uses
// entities, with &#39; for the apostrophe.
TEST(SharePage, NamesAreEscapedForEachContext) {
  TempFolder root;
  WriteFile(root / "it's <b>&\".txt", "");
  WriteFile(root / "100% 写真/a b.txt", "");
  const std::string page = GenerateFileListHTML(root.Path().string() + "/");
  EXPECT_NE(
      page.find("<li><a href=\"javascript:downloadWithProgress('/download/"
                "it%2527s%2520%253Cb%253E%2526%2522.txt','it\\'s &lt;b&gt;&amp;&quot;.txt')\">"
                "it&#39;s &lt;b&gt;&amp;&quot;.txt</a>"),
      std::string::npos);
  // Each path segment is encoded the same way: a space becomes %2520, and each UTF-8 byte of the
  // folder name is encoded twice. The slash between segments stays plain, and the filename
  // argument "a b.txt" needs no escaping.
  EXPECT_NE(page.find("'/download/100%2525%2520%25E5%2586%2599%25E7%259C%259F/a%2520b.txt',"
                      "'a b.txt')"),
            std::string::npos);
  // In the ZIP link the folder's '%' is written as %25 inside the filename argument, so after the
  // browser's one decode it is a plain '%' again. The bold text shows the name as it is.
  EXPECT_NE(page.find("<b>100% 写真</b> <a href=\"javascript:downloadWithProgress("
                      "'/downloadzipfolder/100%2525%2520%25E5%2586%2599%25E7%259C%259F.zip',"
                      "'100%25 写真.zip')\">[ZIP]</a>"),
            std::string::npos);
}

// A link to a file is listed with the target's size, 1536 bytes → "1.5 KB". A dangling link is
// listed as a file of "0 B". A link back to the root is listed as a folder with an empty list, so
// the walk does not go round the loop.
TEST(SharePage, LinksCountAsTheirTargetsAndLoopsAreNotWalkedTwice) {
  TempFolder root;
  TempFolder outside;
  WriteFile(outside / "big.bin", std::string(1536, 'x'));
  WriteFile(root / "sub/f.txt", "f");
  std::filesystem::create_symlink(outside / "big.bin", root / "link.bin");
  std::filesystem::create_symlink(root.Path(), root / "sub/up");  // leads back to an ancestor
  std::filesystem::create_symlink(root / "nowhere", root / "dangling");
  const std::string page = GenerateFileListHTML(root.Path().string() + "/");
  EXPECT_NE(page.find(FileItem("link.bin", "link.bin", "1.5 KB")), std::string::npos);
  EXPECT_NE(page.find(FileItem("dangling", "dangling", "0 B")), std::string::npos);
  EXPECT_NE(page.find(FolderItem("sub/up", "up", "<ul></ul>")), std::string::npos);
}

// A folder the process may not open is still listed, with an empty list in place of its contents.
TEST(SharePage, UnreadableSubfolderGetsAnEmptyList) {
  // Root ignores permission bits, so the folder would be read and the test would show nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempFolder root;
  WriteFile(root / "locked/x.txt", "x");
  // Removing every permission, the owner's included, makes the folder unreadable to this process.
  std::filesystem::permissions(root / "locked", std::filesystem::perms::none);
  const std::string page = GenerateFileListHTML(root.Path().string() + "/");
  EXPECT_NE(page.find(FolderItem("locked", "locked", "<ul></ul>")), std::string::npos);
  // Access is given back because otherwise x.txt inside could not be deleted when the tree is
  // cleaned up.
  std::filesystem::permissions(root / "locked", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace quillbox
