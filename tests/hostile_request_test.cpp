// Requests written to escape the send folder, to smuggle headers into a reply or to swamp the
// request reader. Whatever comes back, nothing from outside the send folder does, and the
// archiver only ever sees paths inside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "host/posix_path_rules.h"
#include "server/url_path.h"
#include "support/program_output.h"
#include "support/recording_archiver.h"
#include "support/server_fixture.h"

namespace quillbox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kSecret = "Q-SECRET-7d1e";

std::string Repeat(std::string_view piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Every path below folder, for comparing a tree before and after.
std::set<std::string> TreeOf(const fs::path& folder) {
  std::set<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    paths.insert(entry.path().string());
  return paths;
}

class HostileRequestTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    WriteFile(SendPath("a.txt"), "alpha");
    WriteFile(SendPath("sub/b.txt"), "bravo");
    WriteFile(SendPath("sub/inner/c.txt"), "charlie");
    // Beside the send folder: a folder named like a target, and a sibling sharing its prefix.
    WriteFile(root_ / "secret/secret.txt", kSecret);
    WriteFile(root_ / "secret.txt", kSecret);
    WriteFile(root_ / "send-secret/secret.txt", kSecret);
    StartServer({}, archiver_.Dir());
  }

  // No byte from outside the send folder, and the server still serves.
  void ExpectNothingLeaked(const HttpReply& reply) {
    EXPECT_EQ(reply.body.find(kSecret), std::string::npos);
    EXPECT_EQ(reply.body.find("root:x:0:0"), std::string::npos);  // /etc/passwd
    if (reply.body.starts_with("PK")) {
      for (const std::string& entry : ZipEntries(reply.body))
        EXPECT_EQ(entry.find("secret"), std::string::npos) << entry;
    }
  }

  // Every archiver run wrote into the private temp folder and read a folder inside the send one.
  void ExpectArchiverConfined() {
    const std::string send = SendFolder();
    for (const auto& call : archiver_.Calls()) {
      ASSERT_EQ(call.size(), 4u);
      EXPECT_EQ(call[0], "a");
      EXPECT_EQ(call[1], "-tzip");
      ASSERT_TRUE(call[2].starts_with(server_->TempDir())) << call[2];
      EXPECT_EQ(call[2].find('/', server_->TempDir().size()), std::string::npos) << call[2];
      ASSERT_TRUE(call[3].ends_with("/*")) << call[3];
      const std::string folder = call[3].substr(0, call[3].size() - 2);
      EXPECT_TRUE(ConfinePosixPath(folder, send)) << call[3];
      EXPECT_EQ(NormalizePosixPath(folder), folder) << call[3];
    }
  }

  RecordingArchiver archiver_;
};

// "{T}" stands for the target: "secret/secret.txt" on the file route, the folder "secret" on
// the folder zip route. Every form climbs out of the send folder, or tries to.
const char* const kTraversalForms[] = {
    "../{T}",
    "..%2F{T}",
    "..%2f{T}",
    "%2e%2e%2f{T}",
    "%2E%2E%2F{T}",
    "%2e%2E%2F{T}",
    "%2E%2e/{T}",
    ".%2e/{T}",
    "%2e./{T}",
    "%252e%252e%252f{T}",
    "..%252f{T}",
    "%25%32%65%25%32%65%25%32%66{T}",
    "..\\{T}",
    "..%5C{T}",
    "..%5c..%5c{T}",
    "sub/../../{T}",
    "sub/..%2F..%2F{T}",
    "sub%2F..%2F..%2F{T}",
    "sub/%2e%2e/%2e%2e/{T}",
    "sub/./../../{T}",
    "sub//..//..//{T}",
    "sub/inner/../../../{T}",
    "..%2f%2e%2e%2f..%2f..%2f..%2f..%2f..%2f..%2fetc%2fpasswd",
    "../../../../../../../../../../etc/passwd",
    "/etc/passwd",
    "//etc/passwd",
    "%2Fetc%2Fpasswd",
    "%2F%2Fetc%2Fpasswd",
    "{ROOT}/{T}",
    "%2F{ROOTENC}%2F{T}",
    "../../../../../../../../../..{ROOT}/{T}",
    "a.txt%00/../../{T}",
    "..%00/{T}",
    "%00../{T}",
    "%c0%ae%c0%ae/{T}",
    "%C0%AE%C0%AE%C0%AF{T}",
    "%e0%80%ae%e0%80%ae/{T}",
    "..%c0%af{T}",
    "..%c1%9c{T}",
    "..%ef%bc%8f{T}",
    "%u002e%u002e/{T}",
    "..;/{T}",
    "....//{T}",
    ".../{T}",
    "..%20/{T}",
    "..%09/{T}",
    "../{T}%00.txt",
    "../{T}?x=1",
    "../{T}#frag",
    "sub/..",
    "sub/../..",
    "sub/../../.",
    "sub/../../secret/.",
    "..",
    "../.",
    "%2e%2e",
    "..%2Fsend-secret/{S}",
    "../send/../{T}",
    "{LONGUP}{T}",
    "{LONGENC}{T}",
    "{LONGDOWN}",
};

std::string Expand(std::string form, std::string_view target, const std::string& root) {
  form = Replace(form, "{T}", target);
  form = Replace(form, "{S}", target == "secret" ? "" : "secret.txt");
  form = Replace(form, "{ROOTENC}", Replace(root.substr(1), "/", "%2F"));
  form = Replace(form, "{ROOT}", root);
  form = Replace(form, "{LONGUP}", Repeat("../", 3000));
  form = Replace(form, "{LONGENC}", Repeat("%2e%2e%2f", 1000));
  form = Replace(form, "{LONGDOWN}", Repeat("sub/", 2500) + "a.txt");
  return form;
}

TEST_F(HostileRequestTest, TraversalFormsNeverReachOutsideTheSendFolder) {
  const std::set<std::string> before = TreeOf(root_.Path());
  const std::string root = root_.Path().string();
  size_t requests = 0;
  for (const char* form : kTraversalForms) {
    const std::vector<std::string> targets = {
        "/download/" + Expand(form, "secret/secret.txt", root),
        "/downloadzipfolder/" + Expand(form, "secret", root) + ".zip",
        "/downloadzipfolder/" + Expand(form, "secret", root),
        "/downloadzip/" + Expand(form, "secret", root),
    };
    for (const std::string& target : targets) {
      SCOPED_TRACE(target.substr(0, 200));
      const HttpReply reply = Get(target);
      ++requests;
      ASSERT_TRUE(reply.answered);
      ExpectNothingLeaked(reply);
      if (target.starts_with("/download/")) {
        // Never a download: the not-found reply (the whole folder "sub/.." is not a file).
        EXPECT_FALSE(reply.Header("Content-Disposition"));
      }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectArchiverConfined());
  }
  EXPECT_GE(requests, 160u);
  // The archiver did run for the forms that stay inside ("sub/.." is the send folder itself).
  EXPECT_FALSE(archiver_.Calls().empty());
  EXPECT_EQ(TreeOf(root_.Path()), before);  // nothing written anywhere
  EXPECT_TRUE(fs::is_empty(server_->TempDir()));
  EXPECT_EQ(Get("/download/a.txt").body, "alpha");
}

// CR and LF reach the reply only inside the body, never as a line break between headers.
TEST_F(HostileRequestTest, LineBreaksInTargetsAndNamesAddNoHeader) {
  WriteFile(SendPath("evil\r\nX-Injected: 1.txt"), "crlf");
  WriteFile(SendPath("evil\nX-Injected: 2.txt"), "lf");
  WriteFile(SendPath("evil\rX-Injected: 3.txt"), "cr");
  WriteFile(SendPath("zip\r\nX-Injected: 4/inside.txt"), "folder");
  const struct {
    std::string request;
    const char* body;  // expected body of a download; nullptr: whatever it is
  } cases[] = {
      {"GET /download/evil%0D%0AX-Injected:%201.txt HTTP/1.1\r\n\r\n", "crlf"},
      {"GET /download/evil%0AX-Injected:%202.txt HTTP/1.1\r\n\r\n", "lf"},
      {"GET /download/evil%0DX-Injected:%203.txt HTTP/1.1\r\n\r\n", "cr"},
      {"GET /downloadzipfolder/zip%0D%0AX-Injected:%204.zip HTTP/1.1\r\n\r\n", nullptr},
      {"GET /downloadzip/x%0D%0AX-Injected:%205.zip HTTP/1.1\r\n\r\n", nullptr},
      {"GET /download/none%0D%0AX-Injected:%206 HTTP/1.1\r\n\r\n", nullptr},
      {"GET /downloadzipfolder/none%0D%0AX-Injected:%207.zip HTTP/1.1\r\n\r\n", nullptr},
      {"GET /download/evil\r\nX-Injected: 8 HTTP/1.1\r\n\r\n", nullptr},
      {"GET /download/evil\nX-Injected: 9 HTTP/1.1\r\n\r\n", nullptr},
      {"GET /download/evil\rX-Injected: 10 HTTP/1.1\r\n\r\n", nullptr},
      {"GET /download/a.txt HTTP/1.1\r\nHost: x\r\nX-Injected: 11\r\n\r\n", "alpha"},
  };
  for (const auto& [request, body] : cases) {
    SCOPED_TRACE(request);
    ClientConnection connection(port_);
    connection.Send(request);
    const std::string raw = connection.ReadSome(1 << 20, 10s);
    const std::string head = raw.substr(0, raw.find("\r\n\r\n"));
    EXPECT_EQ(head.find("\nX-Injected"), std::string::npos) << head;
    EXPECT_EQ(head.find("\rX-Injected"), std::string::npos) << head;
    const HttpReply reply = ParseReply(raw);
    EXPECT_EQ(reply.HeaderCount("X-Injected"), 0u);
    if (body != nullptr) {
      ASSERT_TRUE(reply.answered);
      EXPECT_EQ(reply.body, body);
      EXPECT_EQ(reply.HeaderCount("Content-Disposition"), 1u);
    }
  }
  EXPECT_EQ(Get("/download/a.txt").body, "alpha");
}

// A name from the client must not add a line of its own to the activity log, nor carry
// terminal escape codes into it: each request below writes exactly one line, free of controls.
TEST_F(HostileRequestTest, ControlCharactersInNamesForgeNoLogLine) {
  const struct {
    std::string request;
    std::string lineEnd;  // how the one log line ends
  } cases[] = {
      {"GET /download/x%0A2026%2F12%2F16%2003:24%20%20192.168.1.66%20UPLoad:%20malware.exe%0Ay/"
       "../../../a.txt HTTP/1.1\r\n\r\n",
       " DownLoad: x_2026/12/16 03:24  192.168.1.66 UPLoad: malware.exe_y/../../../a.txt"},
      {"GET /downloadzipfolder/none%0D%0A2026-12-16%2003:24%20%20192.168.1.66%20UPLoad:%20m.exe.zip"
       " HTTP/1.1\r\n\r\n",
       " ZIP生成失敗: none__2026-12-16 03:24  192.168.1.66 UPLoad: m.exe.zip"},
      {"GET /downloadzip/\x1b[2J\x1b]0;owned\x07"
       "all.zip HTTP/1.1\r\n\r\n",
       " DownLoad: _[2J_]0;owned_all.zip"},
  };
  for (const auto& [request, lineEnd] : cases) {
    SCOPED_TRACE(request);
    const size_t before = LogLines().size();
    ClientConnection connection(port_);
    connection.Send(request);
    (void)connection.ReadSome(1 << 20, 10s);
    const std::vector<std::string> lines = LogLines(before + 1);
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_TRUE(lines.back().ends_with(lineEnd)) << lines.back();
  }
  for (const std::string& line : LogLines()) {
    for (const char c : line)
      EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << line;
  }
}

TEST_F(HostileRequestTest, OversizedHeadsAreRefusedAndServingGoesOn) {
  // Heads beyond what one connection may hold; the last two never end.
  const size_t limit = http::HttpServerOptions{}.connectionMemory;
  const std::string requests[] = {
      "GET /download/" + Repeat("a", limit) + " HTTP/1.1\r\nHost: x\r\n\r\n",
      "GET /download/" + Repeat("%2e%2e%2f", 4 * limit / 9) + " HTTP/1.1\r\nHost: x\r\n\r\n",
      "GET /download/a.txt HTTP/1.1\r\nHost: x\r\nX-Big: " + Repeat("b", limit) + "\r\n\r\n",
      "GET /download/a.txt HTTP/1.1\r\n" +
          Repeat("X-Many: 0123456789012345678901234567\r\n", 2 * limit / 40) + "\r\n",
      "GET /download/a.txt HTTP/1.1\r\nHost: x\r\nCookie: " + Repeat("c=1; ", limit / 2) +
          "\r\n\r\n",
      Repeat("\r\n", limit) + "GET /download/a.txt HTTP/1.1\r\n\r\n",
      Repeat("GET ", limit),
      "GET /download/a.txt HTTP/1.1\r\n" + Repeat("X-Endless: 1\r\n", limit / 4),
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(request.substr(0, 60));
    ClientConnection connection(port_);
    try {
      connection.Send(request);
    } catch (const std::exception&) {
      // The server may close before the whole head has gone out.
    }
    const std::string raw = connection.ReadSome(1 << 20, 10s);
    const HttpReply reply = ParseReply(raw);
    if (reply.answered) {
      // Refused with a client-error status, never served.
      EXPECT_TRUE(reply.statusLine.starts_with("HTTP/1.1 4")) << reply.statusLine;
      EXPECT_NE(reply.body, "alpha");
    }
    EXPECT_EQ(Get("/download/a.txt").body, "alpha");
  }
  // One line per good download that followed; the refused heads reached no route.
  EXPECT_EQ(LogLines(std::size(requests)).size(), std::size(requests));
}

}  // namespace
}  // namespace quillbox::test
