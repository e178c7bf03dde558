/*
 * Tests how requests are routed to the share page, the download route or the empty default reply,
 * and which of them write a log line. Each test sends a method and target through the fixture's
 * Get and checks the status line, headers and body. SetUp puts "a.txt" in the send folder before
 * every test, so the listing and download checks have a known file. Log assertions read the
 * fixture's LogLines.
 */
#include <gtest/gtest.h>

#include "support/server_fixture.h"

namespace quillbox {
namespace {

using test::HttpReply;
using test::WriteFile;

class DispatcherTest : public test::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    WriteFile(SendPath("a.txt"), "alpha");
  }
};

// Routing matches the method and path exactly: a lowercase method, a capitalised path, a query
// string, "/download" without its slash or "/downloadzi" all fall through to the default.
TEST_F(DispatcherTest, UnroutedRequestsGetTheEmptyDefaultReply) {
  const std::pair<const char*, const char*> cases[] = {
      {"GET", "/?x=1"},           {"GET", "/index.html"}, {"GET", "/favicon.ico"},
      {"GET", "/Download/a.txt"}, {"GET", "/upload"},     {"POST", "/upload?x=1"},
      {"POST", "/Upload"},        {"post", "/upload"},    {"GET", "/downloadzi"},
      {"GET", "/download"},       {"DELETE", "/nothing"},
  };
  for (const auto& [method, target] : cases) {
    SCOPED_TRACE(std::string(method) + " " + target);
    const HttpReply reply = Get(target, method);
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(reply.Header("Content-Type"), "text/html");
    EXPECT_EQ(reply.Header("Content-Length"), "0");
    EXPECT_EQ(reply.body, "");
  }
  // None of these fallback requests may write a log line.
  EXPECT_TRUE(LogLines(0, std::chrono::milliseconds(100)).empty());
}

TEST_F(DispatcherTest, SharePageAnswersEveryMethodAndListsTheCurrentFolder) {
  for (const char* method : {"GET", "POST"}) {
    const HttpReply reply = Get("/", method);
    EXPECT_EQ(reply.Header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_TRUE(reply.body.starts_with("<style>"));
    EXPECT_NE(reply.body.find("'/download/a.txt','a.txt'"), std::string::npos);
  }
  // A new folder reaches the very next request.
  WriteFile(root_ / "other/b.txt", "b");
  // Replace swaps the folders while the server runs, and the very next request must already list
  // and serve from "other".
  folders_->Replace({(root_ / "other"), ReceiveFolder()});
  const HttpReply reply = Get("/");
  EXPECT_NE(reply.body.find("'/download/b.txt','b.txt'"), std::string::npos);
  EXPECT_EQ(reply.body.find("a.txt"), std::string::npos);
  EXPECT_EQ(Get("/download/b.txt").body, "b");
  // Only the download writes a log line; the two page requests before it write none.
  EXPECT_TRUE(LogLines(1).back().ends_with(" DownLoad: b.txt"));
}

TEST_F(DispatcherTest, EmptySendFolderSharesNothing) {
  // An empty send-folder path must list nothing and serve nothing.
  folders_->Replace({"", ReceiveFolder()});
  EXPECT_NE(Get("/").body.find("<div style=\"margin-top:10px;\"><ul></ul></div>"),
            std::string::npos);
  // The not-found message names only the decoded target, with no folder in front.
  EXPECT_EQ(Get("/download/etc/passwd").body, "File not found: etc/passwd");
}

TEST_F(DispatcherTest, HeadSendsHeadersOnlyAndLogsNothing) {
  const HttpReply reply = Get("/download/a.txt", "HEAD");
  // A HEAD reply keeps the real length, here the 5 bytes of "alpha".
  EXPECT_EQ(reply.Header("Content-Length"), "5");
  EXPECT_EQ(reply.body, "");
  EXPECT_TRUE(LogLines(0, std::chrono::milliseconds(100)).empty());
}

}  // namespace
}  // namespace quillbox
