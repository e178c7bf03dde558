// The Windows server, quillbox-serve.exe under Wine, driven from here over loopback. Runs only
// when QUILLBOX_SERVE_COMMAND names it (scripts/test.sh does); skipped otherwise.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "page/page_text.h"
#include "support/http_client.h"
#include "support/multipart.h"
#include "support/program_output.h"
#include "support/serve_process.h"
#include "support/temp_folder.h"

namespace quillbox {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

class WindowsServeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ServeProcess::External()) GTEST_SKIP() << "QUILLBOX_SERVE_COMMAND is not set";
    fs::create_directories(root_ / "send");
    fs::create_directories(root_ / "receive");
  }
  void Start() {
    server_ = std::make_unique<test::ServeProcess>(root_ / "send", root_ / "receive");
  }
  test::HttpReply Get(std::string_view target, std::string_view method = "GET") {
    return test::Request(server_->Port(), method, target);
  }
  // The send folder as the Windows server names it, ending in "\".
  std::string WindowsSendBase() const {
    return test::ServeProcess::ServedPath(root_ / "send") + "\\";
  }
  // Log lines printed so far, waiting up to a few seconds for at least count of them.
  std::vector<std::string> LogLines(size_t count) {
    for (int i = 0; i < 500 && server_->LogLines().size() < count; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return server_->LogLines();
  }
  // Where a C:\ path of the Wine prefix lies on this side.
  static std::string LinuxPathOf(std::string windowsPath) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr || !windowsPath.starts_with("C:\\")) return windowsPath;
    for (char& c : windowsPath) {
      if (c == '\\') c = '/';
    }
    return std::string(prefix) + "/drive_c/" + windowsPath.substr(3);
  }
  static bool EndsWith(const std::string& line, std::string_view ending) {
    return line.ends_with(ending);
  }

  test::TempFolder root_;
  std::unique_ptr<test::ServeProcess> server_;
};

TEST_F(WindowsServeTest, PageListsJapaneseNamesAndLeavesOutHiddenFolders) {
  test::WriteFile(root_ / "send/会議メモ.txt", "minutes");
  test::WriteFile(root_ / "send/写真/春.jpg", "jpeg");
  test::WriteFile(root_ / "send/.git/config", "x");  // Wine shows dot-names as hidden
  Start();
  const test::HttpReply page = Get("/");
  EXPECT_EQ(page.Header("Content-Type"), "text/html; charset=utf-8");
  EXPECT_NE(page.body.find(">会議メモ.txt</a>（7 B）"), std::string::npos);
  EXPECT_NE(page.body.find("/download/" + PathEncoded("写真/春.jpg")), std::string::npos);
  EXPECT_NE(page.body.find("/downloadzipfolder/" + PathEncoded("写真") + ".zip"),
            std::string::npos);
  EXPECT_EQ(page.body.find(".git"), std::string::npos);
}

TEST_F(WindowsServeTest, DownloadsKeepNamesAndLogWithBackslashes) {
  test::WriteFile(root_ / "send/写真/春.jpg", "jpeg bytes");
  test::WriteFile(root_ / "send/a b.txt", "");
  Start();
  const test::HttpReply file = Get("/download/%E5%86%99%E7%9C%9F/%E6%98%A5.jpg");
  EXPECT_EQ(file.body, "jpeg bytes");
  EXPECT_EQ(file.Header("Content-Length"), "10");
  EXPECT_EQ(file.Header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(file.Header("Content-Disposition"), "attachment; filename=\"春.jpg\"");
  const test::HttpReply empty = Get("/download/a%20b.txt");
  EXPECT_EQ(empty.Header("Content-Length"), "0");
  EXPECT_EQ(empty.body, "");
  const std::vector<std::string> lines = LogLines(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(EndsWith(lines[0], "  127.0.0.1 DownLoad: 写真\\春.jpg")) << lines[0];
  EXPECT_TRUE(EndsWith(lines[1], " DownLoad: a b.txt")) << lines[1];
}

TEST_F(WindowsServeTest, ASparseFileBeyondFourGiBGoesOutWithItsExactLength) {
  constexpr uint64_t kSize = (uint64_t{4} << 30) + 7;  // past what 32 bits hold
  {
    const int fd = ::open((root_ / "send/big.bin").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kSize)), 0);
    ASSERT_EQ(::pwrite(fd, "end", 3, static_cast<off_t>(kSize - 3)), 3);
    ::close(fd);
  }
  Start();
  test::ClientConnection connection(server_->Port());
  connection.Send("GET /download/big.bin HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  const std::string head = connection.ReadSome(4096, seconds(30));
  const size_t headEnd = head.find("\r\n\r\n");
  ASSERT_NE(headEnd, std::string::npos);
  const test::HttpReply reply = test::ParseReply(head);
  EXPECT_EQ(reply.Header("Content-Length"), std::to_string(kSize));
  // Count the whole body (bounded in time), keeping only its last bytes.
  uint64_t received = head.size() - headEnd - 4;
  std::string tail = head.substr(headEnd + 4);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  std::vector<char> buffer(1 << 20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd wait{connection.Fd(), POLLIN, 0};
    if (::poll(&wait, 1, 30000) <= 0) break;
    const ssize_t got = ::recv(connection.Fd(), buffer.data(), buffer.size(), 0);
    if (got <= 0) break;
    received += static_cast<uint64_t>(got);
    tail.assign(buffer.data() + (got >= 3 ? got - 3 : 0), buffer.data() + got);
  }
  EXPECT_EQ(received, kSize);
  EXPECT_EQ(tail.substr(tail.size() >= 3 ? tail.size() - 3 : 0), "end");
}

TEST_F(WindowsServeTest, ZipsKeepJapaneseNamesForUnzip) {
  test::WriteFile(root_ / "send/写真/春.jpg", "jpeg");
  test::WriteFile(root_ / "send/写真/夏 休み/海.txt", "sea");
  test::WriteFile(root_ / "send/top.txt", "top");
  Start();
  const test::HttpReply folder = Get("/downloadzipfolder/%E5%86%99%E7%9C%9F.zip");
  EXPECT_EQ(folder.Header("Content-Type"), "application/zip");
  EXPECT_EQ(folder.Header("Content-Disposition"), "attachment; filename=\"写真.zip\"");
  EXPECT_EQ(folder.Header("Content-Length"), std::to_string(folder.body.size()));
  EXPECT_EQ(test::ZipEntries(folder.body),
            (std::vector<std::string>{"夏 休み/", "夏 休み/海.txt", "春.jpg"}));
  const test::HttpReply all = Get("/downloadzip/all.zip");
  EXPECT_EQ(test::ZipEntries(all.body),
            (std::vector<std::string>{"top.txt", "写真/", "写真/夏 休み/", "写真/夏 休み/海.txt",
                                      "写真/春.jpg"}));
  const std::vector<std::string> lines = LogLines(2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(EndsWith(lines[0], " DownLoad: 写真.zip")) << lines[0];
  EXPECT_TRUE(EndsWith(lines[1], " DownLoad: all.zip")) << lines[1];
  // The archives went with their requests.
  const std::string tempDir = LinuxPathOf(server_->TempDir());
  ASSERT_TRUE(fs::is_directory(tempDir)) << tempDir;
  EXPECT_TRUE(fs::is_empty(tempDir)) << tempDir;
}

TEST_F(WindowsServeTest, UploadsStoreJapaneseNamesAndRefuseWindowsHostileOnes) {
  Start();
  const uint16_t port = server_->Port();
  const auto upload = [&](std::string_view name, std::string_view content) {
    test::ClientConnection connection(port);
    connection.Send(test::UploadRequest(name, content));
    return connection.ReadReply(seconds(60)).body;
  };
  EXPECT_EQ(upload("写真.jpg", "first"), "OK");
  EXPECT_EQ(upload("写真.jpg", "second"), "OK");  // replaces it
  EXPECT_EQ(test::ReadFile(root_ / "receive/写真.jpg"), "second");
  for (const char* name : {"..\\evil.txt", "a/b.txt", "C:x.txt", "a.txt:stream", "..", "NUL",
                           "con.txt", "COM1 ", "CONIN$", "...", "lpt9.log"}) {
    EXPECT_EQ(upload(name, "x"), "No file") << name;
  }
  std::vector<std::string> stored;
  for (const auto& entry : fs::directory_iterator(root_ / "receive")) {
    stored.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(stored, std::vector<std::string>{"写真.jpg"});
  EXPECT_FALSE(fs::exists(root_ / "evil.txt"));
  const std::vector<std::string> lines = LogLines(13);
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_TRUE(EndsWith(lines[0], " UPLoad: 写真.jpg")) << lines[0];
  EXPECT_TRUE(EndsWith(lines[12], " UPLoad失敗: ")) << lines[12];
}

// A 1 GiB body streams through to the file: the server's memory does not grow with it.
TEST_F(WindowsServeTest, AGibibyteUploadKeepsMemoryFlat) {
  Start();
  // Warm up with a small upload, so the peak below is the big one's own.
  test::ClientConnection warm(server_->Port());
  warm.Send(test::UploadRequest("warm.bin", std::string(1 << 20, 'w')));
  ASSERT_EQ(warm.ReadReply(seconds(60)).body, "OK");
  const size_t peakBefore = server_->PeakResidentKiB();

  constexpr size_t kPiece = 1024 * 1024;
  constexpr size_t kPieces = 1024;
  std::string piece(kPiece, '\0');
  for (size_t i = 0; i < piece.size(); ++i) {
    piece[i] = static_cast<char>((i * 2654435761u) >> 13);  // every byte value, CR and LF too
  }
  const std::string body = test::MultipartBody("big.bin", "");
  const size_t contentAt = body.find("\r\n\r\n") + 4;
  const std::string head = body.substr(0, contentAt);
  const std::string tail = body.substr(contentAt);
  const uint64_t length = head.size() + uint64_t{kPiece} * kPieces + tail.size();
  test::ClientConnection connection(server_->Port());
  connection.Send(
      "POST /upload HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
      "Content-Type: multipart/form-data; boundary=" +
      std::string(test::kBoundary) + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n" +
      head);
  for (size_t i = 0; i < kPieces; ++i) connection.Send(piece);
  connection.Send(tail);
  EXPECT_EQ(connection.ReadReply(seconds(600)).body, "OK");
  EXPECT_EQ(fs::file_size(root_ / "receive/big.bin"), uint64_t{kPiece} * kPieces);
  EXPECT_LT(server_->PeakResidentKiB() - peakBefore, 32u * 1024) << "KiB more at peak";
}

// Every Windows form that could reach another file or a device gets the not-found reply (or
// the zip failure reply) at once: nothing outside the send folder is read, no device is opened
// (which would block the one server thread), and the server goes on serving.
TEST_F(WindowsServeTest, HostileWindowsPathsGetTheNotFoundReply) {
  test::WriteFile(root_ / "secret.txt", "SECRET");
  test::WriteFile(root_ / "send/a.txt", "alpha");
  test::WriteFile(root_ / "send/sub/b.txt", "beta");
  Start();
  const std::string hostile[] = {
      "..%5Csecret.txt",
      "..\\secret.txt",
      "sub%5C..%5C..%5Csecret.txt",
      "sub/..\\../secret.txt",
      "C:x",
      "C:%5CWindows%5Cwin.ini",
      "%5C%5Cserver%5Cshare%5Cx",
      "%5C%5C%3F%5CZ:%5Ctmp",
      "%5C%5C.%5CCON",
      "a.txt:hidden",
      "a.txt::$DATA",
      "sub::$INDEX_ALLOCATION",
      "CON",
      "nul.txt",
      "COM1%20",
      "CONIN$",
      "CONOUT$",
      "sub/aux",
      "a.txt.",
      "a.txt%20",
      "sub./b.txt",
      "Z:%5Ctmp",
      "%2E%2E%5Csecret.txt",
      "..%2F..%2Fsecret.txt",
  };
  for (const std::string& path : hostile) {
    const test::HttpReply file = Get("/download/" + path);
    ASSERT_TRUE(file.answered) << path;
    EXPECT_TRUE(file.body.starts_with("File not found: ")) << path << ": " << file.body;
    EXPECT_EQ(file.body.find("SECRET"), std::string::npos) << path;
    const test::HttpReply zip = Get("/downloadzipfolder/" + path + ".zip");
    ASSERT_TRUE(zip.answered) << path;
    EXPECT_TRUE(zip.body.starts_with("ZIP生成失敗: ")) << path << ": " << zip.body;
  }
  // The not-found reply names the Windows path as joined ("\" delimiters).
  EXPECT_EQ(Get("/download/sub/missing.txt").body,
            "File not found: " + TextEscaped(WindowsSendBase() + "sub\\missing.txt"));
  EXPECT_EQ(Get("/download/sub/b.txt").body, "beta");
}

// The connection watch works on Windows sockets too: a head that never completes is cut at the
// head deadline (10 s) however it trickles, and others are served meanwhile.
TEST_F(WindowsServeTest, AnUnfinishedHeadIsCutAtTheDeadline) {
  test::WriteFile(root_ / "send/a.txt", "alpha");
  Start();
  test::ClientConnection slow(server_->Port());
  slow.Send("GET /download/a.txt HTTP/1.1\r\n");
  EXPECT_EQ(Get("/download/a.txt").body, "alpha");
  const auto started = std::chrono::steady_clock::now();
  bool closed = false;
  // A byte every 2 s keeps it active; only the deadline can end it.
  for (int i = 0; i < 30 && !closed; ++i) {
    closed = slow.WaitForClose(seconds(2));
    if (!closed) ::send(slow.Fd(), "X", 1, MSG_NOSIGNAL);
  }
  EXPECT_TRUE(closed);
  EXPECT_LT(std::chrono::steady_clock::now() - started, seconds(40));
  EXPECT_EQ(Get("/download/a.txt").body, "alpha");
}

TEST_F(WindowsServeTest, StopsCleanlyAndLeavesNoTemporaryFolder) {
  Start();
  EXPECT_TRUE(test::UploadRouteServed(server_->Port()));
  const std::string tempDir = LinuxPathOf(server_->TempDir());
  EXPECT_TRUE(fs::is_directory(tempDir)) << tempDir;
  server_.reset();  // closes its standard input; the destructor waits for the end
  EXPECT_FALSE(fs::exists(tempDir)) << tempDir;
}

}  // namespace
}  // namespace quillbox
