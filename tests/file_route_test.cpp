/*
 * Tests the "/download/" route: how a target is percent-decoded into a name under the send folder,
 * what reply a served or refused file gets, and which requests are logged. SetUp writes files
 * whose names probe the decoder: a space, a plus, a percent sign, UTF-8 and a nested path. It also
 * writes an empty file, plus two files outside the send folder as goals for the escape cases.
 * Served files are checked through headers, body and log lines, and every refusal must match the
 * one shape that ExpectNotFound checks.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/server_fixture.h"

namespace quillbox {
namespace {

using test::ClientConnection;
using test::HttpReply;
using test::WriteFile;

class FileRouteTest : public test::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    WriteFile(SendPath("a.txt"), "alpha");
    WriteFile(SendPath("a b.txt"), "space");
    WriteFile(SendPath("a+b.txt"), "plus");
    WriteFile(SendPath("100%.txt"), "percent");
    // Targets "x%zz" and "abc%4" resolve to these two files, so a '%' not followed by two hex
    // digits is dropped and the rest of the name is kept.
    WriteFile(SendPath("xzz"), "xzz");
    WriteFile(SendPath("abc4"), "abc4");
    WriteFile(SendPath("sub/deep/f.txt"), "deep");
    WriteFile(SendPath("写真.jpg"), "photo");
    WriteFile(SendPath("empty.txt"), "");
    // Both lie outside the send folder; the refusal cases below try to reach them with "..".
    WriteFile(root_ / "secret.txt", "secret");
    WriteFile(root_ / "send2/sibling.txt", "sibling");
  }

  // A refusal is not an HTTP error. It is a 200 text/html reply naming the full path, and it
  // carries no attachment header.
  void ExpectNotFound(const HttpReply& reply, const std::string& fullPath) {
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.Header("Content-Type"), "text/html");
    EXPECT_EQ(reply.body, "File not found: " + fullPath);
    EXPECT_FALSE(reply.Header("Content-Disposition"));
  }
};

// downloadName is the filename sent in Content-Disposition, the last path element. logName is the
// path relative to the send folder, as logged.
struct SentCase {
  const char* target;
  const char* body;
  const char* downloadName;
  const char* logName;
};

TEST_F(FileRouteTest, SendsTheDecodedFileAndLogsItsRelativePath) {
  // '+' stays a plus rather than a space, and "%2F" acts as a separator. "sub/../a.txt" is served
  // because it stays inside, and it is logged as written, not normalised.
  const SentCase cases[] = {
      {"/download/a.txt", "alpha", "a.txt", "a.txt"},
      {"/download/a%20b.txt", "space", "a b.txt", "a b.txt"},
      {"/download/a+b.txt", "plus", "a+b.txt", "a+b.txt"},
      {"/download/100%25.txt", "percent", "100%.txt", "100%.txt"},
      {"/download/x%zz", "xzz", "xzz", "xzz"},
      {"/download/abc%4", "abc4", "abc4", "abc4"},
      {"/download/sub/deep/f.txt", "deep", "f.txt", "sub/deep/f.txt"},
      {"/download/sub%2Fdeep%2Ff.txt", "deep", "f.txt", "sub/deep/f.txt"},
      {"/download/%E5%86%99%E7%9C%9F.jpg", "photo", "写真.jpg", "写真.jpg"},
      {"/download/sub/../a.txt", "alpha", "a.txt", "sub/../a.txt"},
      {"/download/empty.txt", "", "empty.txt", "empty.txt"},
  };
  // Each served download adds exactly one log line, so the expected count rises by one per case.
  size_t expectedLines = 0;
  for (const auto& [target, body, downloadName, logName] : cases) {
    SCOPED_TRACE(target);
    const HttpReply reply = Get(target);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.Header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(reply.Header("Content-Disposition"),
              std::string("attachment; filename=\"") + downloadName + "\"");
    EXPECT_EQ(reply.Header("Content-Length"), std::to_string(std::string(body).size()));
    EXPECT_EQ(reply.HeaderCount("Content-Length"), 1u);
    EXPECT_EQ(reply.Header("Connection"), "close");
    EXPECT_EQ(reply.body, body);
    const auto lines = LogLines(++expectedLines);
    ASSERT_EQ(lines.size(), expectedLines);
    // The log line ends with two spaces, the client address, "DownLoad:" and the relative name.
    EXPECT_TRUE(lines.back().ends_with("  127.0.0.1 DownLoad: " + std::string(logName)))
        << lines.back();
  }
}

TEST_F(FileRouteTest, RefusesWhatIsNotAFileInsideTheSendFolder) {
  std::filesystem::create_symlink(root_ / "secret.txt", SendPath("outside-link"));
  ::mkfifo(SendPath("pipe").c_str(), 0600);
  // The reported path is the send folder joined with the decoded target, unnormalised. A query
  // string is not stripped but becomes part of the name, and a decoded NUL byte is kept in it.
  const std::pair<const char*, std::string> cases[] = {
      {"/download/", SendFolder() + "/"},
      {"/download/sub", SendFolder() + "/sub"},
      // A trailing "/" names a folder, even where a file of that name exists.
      {"/download/a.txt/", SendFolder() + "/a.txt/"},
      {"/download/sub/deep/f.txt/", SendFolder() + "/sub/deep/f.txt/"},
      {"/download/a.txt%2F", SendFolder() + "/a.txt/"},
      {"/download/a.txt/.", SendFolder() + "/a.txt/."},
      {"/download/sub/deep/f.txt/x/..", SendFolder() + "/sub/deep/f.txt/x/.."},
      {"/download/missing.txt", SendFolder() + "/missing.txt"},
      {"/download/..%2Fsecret.txt", SendFolder() + "/../secret.txt"},
      {"/download/sub/../../secret.txt", SendFolder() + "/sub/../../secret.txt"},
      {"/download/..%2Fsend2/sibling.txt", SendFolder() + "/../send2/sibling.txt"},
      {"/download/a.txt?v=1", SendFolder() + "/a.txt?v=1"},
      {"/download/pipe", SendFolder() + "/pipe"},  // opening it would block the server
      {"/download/a.txt%00.png", SendFolder() + "/a.txt" + std::string(1, '\0') + ".png"},
  };
  for (const auto& [target, fullPath] : cases) {
    SCOPED_TRACE(target);
    ExpectNotFound(Get(target), fullPath);
  }
  // A link placed in the send folder by its owner is followed like the file it names.
  EXPECT_EQ(Get("/download/outside-link").body, "secret");
  // Of all these requests only the link download is logged.
  EXPECT_EQ(LogLines(1, std::chrono::milliseconds(200)).size(), 1u);
}

TEST_F(FileRouteTest, NotFoundBodyShowsMarkupAsText) {
  // The decoded name is HTML-escaped in the body, so <, >, ', " and & come back as character
  // references.
  ExpectNotFound(Get("/download/%3Cscript%3Ex'%22&.txt"),
                 SendFolder() + "/&lt;script&gt;x&#39;&quot;&amp;.txt");
}

TEST_F(FileRouteTest, DotDotIsResolvedByNameNotThroughLinks) {
  // "link/../secret.txt" reads as inside on paper but climbs out through the link on disk.
  std::filesystem::create_directories(root_ / "elsewhere/inner");
  WriteFile(root_ / "elsewhere/secret.txt", "elsewhere");
  std::filesystem::create_symlink(root_ / "elsewhere/inner", SendPath("link"));
  WriteFile(SendPath("secret.txt"), "inside");
  // "link/.." is removed by name before the file is opened, so the send folder's own secret.txt
  // ("inside") is served, not the file beside the link's target.
  EXPECT_EQ(Get("/download/link/../secret.txt").body, "inside");
}

TEST_F(FileRouteTest, HostileNamesStayOneHeaderLine) {
  WriteFile(SendPath("q\"uo\\te.txt"), "q");
  WriteFile(SendPath("line\r\nX-Evil: 1.txt"), "e");
  // Quote and backslash are escaped with a backslash, and CR and LF each become '_', so no second
  // header line can appear.
  EXPECT_EQ(Get("/download/q%22uo%5Cte.txt").Header("Content-Disposition"),
            "attachment; filename=\"q\\\"uo\\\\te.txt\"");
  const HttpReply evil = Get("/download/line%0D%0AX-Evil:%201.txt");
  EXPECT_EQ(evil.body, "e");
  EXPECT_EQ(evil.Header("Content-Disposition"), "attachment; filename=\"line__X-Evil: 1.txt\"");
  EXPECT_FALSE(evil.Header("X-Evil"));
}

TEST_F(FileRouteTest, UnreadableFileEndsTheRequestWithoutReply) {
  // Permissions do not stop root from opening the file, so the case cannot be made.
  if (geteuid() == 0) GTEST_SKIP() << "root opens every file";
  WriteFile(SendPath("locked.txt"), "x");
  std::filesystem::permissions(SendPath("locked.txt"), std::filesystem::perms::none);
  // The server closes the connection without a reply, and the next request shows it still serves.
  EXPECT_FALSE(Get("/download/locked.txt").answered);
  EXPECT_EQ(Get("/download/a.txt").body, "alpha");
}

TEST_F(FileRouteTest, SendsFilesBeyondFourGiBWithTheirExactLength) {
  // 4 GiB + 7 does not fit in 32 bits; a length cut to 32 bits would read 7.
  const uint64_t size = (4ull << 30) + 7;  // sparse: costs no disk
  {
    std::ofstream out(SendPath("big.bin"), std::ios::binary);
    out.seekp(static_cast<std::streamoff>(size - 3));
    out.write("END", 3);
  }
  ClientConnection connection(port_);
  connection.Send("GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
  const std::string head = connection.ReadSome(512);
  EXPECT_NE(head.find("Content-Length: " + std::to_string(size) + "\r\n"), std::string::npos);
  // A second search from just past the first match finds nothing, so there is only one
  // Content-Length header.
  EXPECT_EQ(head.find("Content-Length", head.find("Content-Length") + 1), std::string::npos);
  // Read only the last bytes' worth by skipping: drain, counting, with a generous bound.
  const size_t headLength = head.find("\r\n\r\n") + 4;
  // The first read may already hold body bytes past the blank line, so they count towards the
  // total.
  uint64_t received = head.size() - headLength;
  std::string tail;
  char buffer[1 << 16];
  // 200000 reads of 64 KiB allow about 13 GB, well above the file. The loop normally ends when the
  // server closes (recv returns 0) or on an error.
  for (int rounds = 0; rounds < 200000; ++rounds) {
    const ssize_t got = ::recv(connection.Fd(), buffer, sizeof buffer, 0);
    if (got <= 0) break;
    received += static_cast<uint64_t>(got);
    tail.assign(buffer + (got >= 3 ? got - 3 : 0), buffer + got);
  }
  EXPECT_EQ(received, size);
  EXPECT_EQ(tail, "END");
  EXPECT_EQ(LogLines(1).size(), 1u);
}

}  // namespace
}  // namespace quillbox
