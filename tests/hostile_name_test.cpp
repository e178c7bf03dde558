// Names in the send folder written to break the page, the links or the archiver's command line.
// The listing is read back the way a browser reads it (markup, character references, the
// javascript: link's percent-decoding, the script's string literals) and every link is followed.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/unique_fd.h"
#include "support/program_output.h"
#include "support/server_fixture.h"

namespace quillbox::test {
namespace {

namespace fs = std::filesystem;

// One link of the listing, as the browser would run it.
struct Link {
  std::string text;      // the link text, references decoded
  std::string folder;    // for a [ZIP] link: the bold folder name before it
  std::string url;       // first argument of downloadWithProgress
  std::string saveName;  // second argument
};

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Character references as the page may write them; any other "&" would leave the meaning to
// the browser's guesswork, so it fails the test.
std::string DecodeReferences(std::string_view text) {
  static const std::pair<std::string_view, char> kReferences[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool known = false;
    for (const auto& [reference, c] : kReferences) {
      if (text.substr(i).starts_with(reference)) {
        out += c;
        i += reference.size();
        known = true;
        break;
      }
    }
    if (!known) ADD_FAILURE() << "bare & in " << text;
    if (!known) ++i;
  }
  return out;
}

// A javascript: URL's script is its text percent-decoded once; the URL parser first drops tab
// and line breaks wherever they are.
std::string ScriptOfJavascriptUrl(std::string_view url) {
  std::string out;
  for (size_t i = 0; i < url.size(); ++i) {
    if (url[i] == '\t' || url[i] == '\n' || url[i] == '\r') continue;
    if (url[i] == '%' && i + 2 < url.size() && Hex(url[i + 1]) >= 0 && Hex(url[i + 2]) >= 0) {
      out += static_cast<char>(Hex(url[i + 1]) * 16 + Hex(url[i + 2]));
      i += 2;
    } else {
      out += url[i];
    }
  }
  return out;
}

// Reads a single-quoted script string at the start of text; nothing when it is malformed.
std::optional<std::string> ReadScriptString(std::string_view& text) {
  if (!text.starts_with('\'')) return std::nullopt;
  std::string value;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      text.remove_prefix(i + 1);
      return value;
    }
    if (c == '\n' || c == '\r') return std::nullopt;
    if (c != '\\') {
      value += c;
      continue;
    }
    if (++i >= text.size()) return std::nullopt;
    if (text[i] == 'u') {
      if (i + 4 >= text.size()) return std::nullopt;
      int code = 0;
      for (size_t k = 1; k <= 4; ++k) code = code * 16 + Hex(text[i + k]);
      if (code < 0 || code >= 0x80) return std::nullopt;  // only control characters expected
      value += static_cast<char>(code);
      i += 4;
    } else if (text[i] == '\\' || text[i] == '\'') {
      value += text[i];
    } else {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// "downloadWithProgress('URL','NAME')" and nothing else; fails the test otherwise.
std::optional<std::pair<std::string, std::string>> ParseCall(std::string_view script) {
  constexpr std::string_view kCall = "downloadWithProgress(";
  if (!script.starts_with(kCall)) return std::nullopt;
  script.remove_prefix(kCall.size());
  auto url = ReadScriptString(script);
  if (!url || !script.starts_with(',')) return std::nullopt;
  script.remove_prefix(1);
  auto name = ReadScriptString(script);
  if (!name || script != ")") return std::nullopt;
  return std::make_pair(*url, *name);
}

// Checks the listing's markup (only ul, li, a, b; balanced; text without raw markup
// characters) and gives its links.
std::vector<Link> ReadListing(const std::string& page) {
  constexpr std::string_view kStart = "<div style=\"margin-top:150px;\">";
  constexpr std::string_view kEnd = "</div></body></html>";
  std::vector<Link> links;
  const size_t start = page.find(kStart);
  EXPECT_NE(start, std::string::npos);
  EXPECT_TRUE(page.ends_with(kEnd));
  if (start == std::string::npos || !page.ends_with(kEnd)) return links;
  const std::string_view listing =
      std::string_view(page).substr(start + kStart.size(),
                                    page.size() - start - kStart.size() - kEnd.size());
  std::vector<std::string> open;
  std::string lastBold;
  std::string pendingText;
  std::optional<Link> link;
  for (size_t i = 0; i < listing.size();) {
    if (listing[i] != '<') {
      const size_t next = std::min(listing.find('<', i), listing.size());
      const std::string_view text = listing.substr(i, next - i);
      EXPECT_EQ(text.find_first_of(">\""), std::string_view::npos) << text;
      pendingText += DecodeReferences(text);
      i = next;
      continue;
    }
    const size_t close = listing.find('>', i);
    if (close == std::string_view::npos) {
      ADD_FAILURE() << "unclosed tag";
      break;
    }
    const std::string_view tag = listing.substr(i + 1, close - i - 1);
    i = close + 1;
    if (tag.starts_with('/')) {
      const std::string name(tag.substr(1));
      if (open.empty() || open.back() != name) {
        ADD_FAILURE() << "</" << name << "> does not close " << (open.empty() ? "" : open.back());
        return links;
      }
      open.pop_back();
      if (name == "a" && link) {
        link->text = pendingText;
        links.push_back(*link);
        link.reset();
      }
      if (name == "b") lastBold = pendingText;
      pendingText.clear();
      continue;
    }
    pendingText.clear();
    const std::string_view parent = open.empty() ? "" : std::string_view(open.back());
    if (tag == "ul" || tag == "li" || tag == "b") {
      const bool allowed = tag == "ul" ? parent.empty() || parent == "li" : tag == "li" ? parent == "ul" : parent == "li";
      EXPECT_TRUE(allowed) << "<" << tag << "> inside <" << parent << ">";
      open.emplace_back(tag);
      continue;
    }
    constexpr std::string_view kHref = "a href=\"javascript:";
    if (!tag.starts_with(kHref) || !tag.ends_with('"') || parent != "li") {
      ADD_FAILURE() << "unexpected tag <" << tag << ">";
      return links;
    }
    const std::string_view value = tag.substr(kHref.size(), tag.size() - kHref.size() - 1);
    EXPECT_EQ(value.find('"'), std::string_view::npos) << value;
    const auto call = ParseCall(ScriptOfJavascriptUrl(DecodeReferences(value)));
    if (!call) {
      ADD_FAILURE() << "link runs more than one download: " << value;
      return links;
    }
    link = Link{{}, lastBold, call->first, call->second};
    open.emplace_back("a");
  }
  EXPECT_TRUE(open.empty()) << open.size() << " elements left open";
  return links;
}

// A link target as fetch() sends it: only unreserved characters, "/" and "%XX".
bool IsPlainTarget(const std::string& url) {
  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (std::isalnum(static_cast<unsigned char>(c)) || std::string_view("-._~/").find(c) != std::string_view::npos)
      continue;
    if (c == '%' && i + 2 < url.size() && Hex(url[i + 1]) >= 0 && Hex(url[i + 2]) >= 0) continue;
    return false;
  }
  return true;
}

// Removes a tree whose paths may be longer than PATH_MAX, working relative to open folders.
void RemoveTreeAt(int parent, const char* name) {
  UniqueFd dir(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir) {
    ::unlinkat(parent, name, 0);
    return;
  }
  std::vector<std::string> entries;
  if (DIR* listing = ::fdopendir(::dup(dir.Get()))) {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string_view entryName = entry->d_name;
      if (entryName != "." && entryName != "..") entries.emplace_back(entryName);
    }
    ::closedir(listing);
  }
  for (const std::string& entry : entries) RemoveTreeAt(dir.Get(), entry.c_str());
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

const std::vector<std::string> kHostileFiles = {
    "<script>alert(1)<script>.txt",  // no "/": names cannot hold one
    "<img src=x onerror=alert(1)>.txt",
    "\"quoted\".txt",
    "it's.txt",
    "');alert(1);('.txt",
    "\\');alert(1);x=('.txt",
    "back\\slash.txt",
    "amp&amp;.txt",
    "&#60;ref&lt;.txt",
    "percent%41%2F%25%.txt",
    "a+b c#d?e;f=g.txt",
    "javascript:alert(1)",
    "<\\a><\\li><\\ul>.txt",
    "ctl\x01\x02\x1b\x7f.txt",
    "tab\there.txt",
    "new\nline.txt",
    "cr\rret.txt",
    "bad\xff\xfe.txt",
    "overlong\xc0\xae.txt",
    "lone\x80.txt",
    "\xe2\x80\xa8line-separator.txt",
    "-x.txt",
    "-r",
    "--help",
    "@list.txt",
    " leading space.txt",
    "trailing dot.",
    ".dotfile",
    std::string(251, 'n') + ".txt",                       // 255 bytes
    [] { std::string s; for (int i = 0; i < 85; ++i) s += "写"; return s; }(),  // 255 bytes
};

const std::map<std::string, std::vector<std::string>> kHostileFolders = {
    {"<b>folder<i>", {"<i>.txt"}},
    {"it's \"dir\"", {"x.txt"}},
    {"switches", {"-x", "-r", "--help", "@list", "-tzip", "-so", "-p"}},
    {"-x", {"-y.txt"}},
    {"bad\xff", {"f.txt"}},
    {"ctl\x01 dir", {"f.txt"}},
};

class HostileNameTest : public ServerFixture {
 protected:
  void TearDown() override {
    ServerFixture::TearDown();
    UniqueFd send(::open(SendFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (send) RemoveTreeAt(send.Get(), "deep");
  }
};

// Nests folders of 250-byte names until the paths pass PATH_MAX, with a file at each level;
// returns the relative paths of the files and their contents.
std::map<std::string, std::string> MakeDeepTree(const std::string& sendFolder) {
  std::map<std::string, std::string> files;
  UniqueFd dir(::open(sendFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  std::string relative = "deep";
  ::mkdirat(dir.Get(), "deep", 0700);
  dir = UniqueFd(::openat(dir.Get(), "deep", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::string part(250, 'd');
  for (int level = 0; sendFolder.size() + relative.size() < PATH_MAX + 300 && level < 40; ++level) {
    const std::string content = "level " + std::to_string(level);
    UniqueFd file(::openat(dir.Get(), "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_EQ(::write(file.Get(), content.data(), content.size()), static_cast<ssize_t>(content.size()));
    files[relative + "/f.txt"] = content;
    EXPECT_EQ(::mkdirat(dir.Get(), part.c_str(), 0700), 0);
    dir = UniqueFd(::openat(dir.Get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    relative += "/" + part;
  }
  return files;
}

TEST_F(HostileNameTest, PageStaysWellFormedAndEveryLinkWorksOrFailsCleanly) {
  std::map<std::string, std::string> files;  // relative path -> content
  for (const std::string& name : kHostileFiles) {
    files[name] = "content of " + name;
    WriteFile(SendPath(name), files[name]);
  }
  for (const auto& [folder, names] : kHostileFolders) {
    for (const std::string& name : names) {
      files[folder + "/" + name] = folder + " holds " + name;
      WriteFile(SendPath(folder + "/" + name), files[folder + "/" + name]);
    }
  }
  const std::map<std::string, std::string> deep = MakeDeepTree(SendFolder());

  const HttpReply page = Get("/");
  ASSERT_TRUE(page.answered);
  // No name that holds markup characters appears in the page as it is.
  for (const std::string& name : kHostileFiles) {
    if (name.find_first_of("<>\"'&") != std::string::npos) {
      EXPECT_EQ(page.body.find(name), std::string::npos) << name;
    }
  }
  const std::vector<Link> links = ReadListing(page.body);

  std::set<std::string> listedFiles;
  std::set<std::string> listedFolders;
  size_t deepServed = 0;
  size_t deepRefused = 0;
  for (const Link& link : links) {
    SCOPED_TRACE(link.url.substr(0, 300));
    ASSERT_TRUE(IsPlainTarget(link.url));
    const HttpReply reply = Get(link.url);
    ASSERT_TRUE(reply.answered);
    if (link.url.starts_with("/download/")) {
      const std::string relative = link.url.substr(10);  // still encoded
      // The save-as name and the link text are the name on disk, byte for byte.
      EXPECT_EQ(link.text, link.saveName);
      std::string decoded;
      for (size_t i = 0; i < relative.size(); ++i) {
        if (relative[i] == '%') {
          decoded += static_cast<char>(Hex(relative[i + 1]) * 16 + Hex(relative[i + 2]));
          i += 2;
        } else {
          decoded += relative[i];
        }
      }
      EXPECT_TRUE(decoded.ends_with(link.saveName));
      if (deep.contains(decoded)) {
        if (reply.Header("Content-Disposition")) {
          EXPECT_EQ(reply.body, deep.at(decoded));
          ++deepServed;
        } else {
          EXPECT_TRUE(reply.body.starts_with("File not found: ")) << reply.body.substr(0, 100);
          ++deepRefused;
        }
        continue;
      }
      ASSERT_TRUE(files.contains(decoded)) << decoded;
      EXPECT_EQ(reply.body, files.at(decoded));
      listedFiles.insert(decoded);
    } else {
      ASSERT_TRUE(link.url.starts_with("/downloadzipfolder/")) << link.url;
      EXPECT_EQ(link.text, "[ZIP]");
      EXPECT_EQ(link.saveName, link.folder + ".zip");
      if (!kHostileFolders.contains(link.folder)) continue;  // the deep tree: below
      listedFolders.insert(link.folder);
      ASSERT_TRUE(reply.body.starts_with("PK")) << reply.body.substr(0, 100);
      const std::vector<std::string> entries = ZipEntries(reply.body);
      EXPECT_EQ(entries.size(), kHostileFolders.at(link.folder).size());
    }
  }
  std::set<std::string> expectedFiles;
  for (const auto& [path, content] : files) expectedFiles.insert(path);
  EXPECT_EQ(listedFiles, expectedFiles);
  EXPECT_EQ(listedFolders.size(), kHostileFolders.size());
  // Links below PATH_MAX are served, the ones beyond it refused with the not-found reply.
  EXPECT_GT(deepServed, 5u);
  EXPECT_LE(deepServed + deepRefused, deep.size());
  EXPECT_TRUE(fs::is_empty(server_->TempDir()));
  EXPECT_EQ(Get("/download/-r").body, files.at("-r"));
}

TEST_F(HostileNameTest, TheArchiverTakesNoNameForASwitch) {
  const std::vector<std::string> names = {"-x", "-r", "--help", "@list", "-tzip", "-so", "-p",
                                          "-ax!", "-i!*", "-mx=0", "--", "-"};
  for (const std::string& name : names) WriteFile(SendPath("switches/" + name), name);
  WriteFile(SendPath("-so/inside.txt"), "inside");
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());

  const HttpReply folder = Get("/downloadzipfolder/switches.zip");
  ASSERT_TRUE(folder.body.starts_with("PK"));
  EXPECT_EQ(ZipEntries(folder.body), expected);

  const HttpReply switchFolder = Get("/downloadzipfolder/-so.zip");
  ASSERT_TRUE(switchFolder.body.starts_with("PK"));
  EXPECT_EQ(ZipEntries(switchFolder.body), std::vector<std::string>{"inside.txt"});

  // The whole send folder, named like a switch, written to an archive named like one too.
  const HttpReply whole = Get("/downloadzip/-so.zip");
  ASSERT_TRUE(whole.body.starts_with("PK"));
  std::vector<std::string> wholeEntries = {"-so/", "-so/inside.txt", "switches/"};
  for (const std::string& name : names) wholeEntries.push_back("switches/" + name);
  std::sort(wholeEntries.begin(), wholeEntries.end());
  EXPECT_EQ(ZipEntries(whole.body), wholeEntries);
  EXPECT_TRUE(fs::is_empty(server_->TempDir()));
}

}  // namespace
}  // namespace quillbox::test
