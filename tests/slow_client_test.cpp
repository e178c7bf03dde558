// Clients that hold connections open, send their heads a byte at a time, or vanish part-way:
// the one server thread must keep serving real clients and leave no temporary file behind.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "host/executable_dir.h"
#include "support/multipart.h"
#include "support/recording_archiver.h"
#include "support/server_fixture.h"

namespace quillbox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kBigSize = 64ull << 20;

// A client that sends its head one byte every interval, on its own thread, until stopped or cut.
class SlowHeadClient {
 public:
  SlowHeadClient(uint16_t port, std::chrono::milliseconds interval, const char* from)
      : connection_(port, from), thread_([this, interval] {
          const std::string head = "GET /download/small.txt HTTP/1.1\r\nHost: slow\r\n\r\n";
          for (size_t i = 0; i < head.size() && !stop_.load(); ++i) {
            try {
              connection_.Send(head.substr(i, 1));
            } catch (const std::exception&) {
              return;  // cut by the server
            }
            for (auto waited = 0ms; waited < interval && !stop_.load(); waited += 10ms)
              std::this_thread::sleep_for(10ms);
          }
        }) {}
  ~SlowHeadClient() {
    stop_.store(true);
    thread_.join();
  }

 private:
  ClientConnection connection_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class SlowClientTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    WriteFile(SendPath("small.txt"), "small");
    std::ofstream(SendPath("big.bin"), std::ios::binary).seekp(kBigSize - 1).put('!');
    // Incompressible, so that an archive of it is far larger than the socket buffers.
    std::mt19937 random(9);
    for (int i = 0; i < 40; ++i) {
      std::string block(256 << 10, '\0');
      for (char& c : block) c = static_cast<char>(random());
      WriteFile(SendPath("many/f" + std::to_string(i) + ".bin"), block);
    }
  }

  // No hidden file in the receive folder and nothing in the server's private temp folder.
  void ExpectNoTemporaryFiles() {
    EXPECT_TRUE(fs::is_empty(server_->TempDir()));
    for (const auto& entry : fs::directory_iterator(ReceiveFolder()))
      EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }

  // Waits (bounded) until the server has finished with whatever it was doing and answers again.
  void ExpectServing() {
    const HttpReply reply = Get("/download/small.txt");
    ASSERT_TRUE(reply.answered);
    EXPECT_EQ(reply.body, "small");
  }
};

TEST_F(SlowClientTest, IdleAndSlowHeadClientsDoNotHoldUpARealClient) {
  // From many machines, as each may hold only a few connections.
  std::vector<std::unique_ptr<ClientConnection>> idle;
  for (size_t i = 0; i < 50; ++i)
    idle.push_back(std::make_unique<ClientConnection>(port_, CrowdAddress(i).c_str()));
  std::vector<std::unique_ptr<SlowHeadClient>> slow;
  for (size_t i = 50; i < 55; ++i)
    slow.push_back(std::make_unique<SlowHeadClient>(port_, 400ms, CrowdAddress(i).c_str()));
  std::this_thread::sleep_for(200ms);
  const bool uploads = UploadRouteServed(port_);
  if (!uploads) std::printf("no upload route yet: downloads only\n");

  // The documented head timeout bounds how long anyone waits; a real client is served well
  // inside it, several times over.
  const auto headTimeout = http::HttpServerOptions{}.headTimeout;
  for (int round = 0; round < 3; ++round) {
    const auto start = Clock::now();
    ClientConnection download(port_);
    download.Send("GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string status = download.ReadSome(15, 30s);
    EXPECT_LT(Clock::now() - start, headTimeout);
    EXPECT_EQ(status, "HTTP/1.1 200 OK");
    std::string raw = status;
    for (std::string piece = download.ReadSome(1 << 20, 10s); !piece.empty();
         piece = download.ReadSome(1 << 20, 10s))
      raw += piece;
    EXPECT_EQ(ParseReply(raw).body.size(), kBigSize);
    const auto pageStart = Clock::now();
    EXPECT_TRUE(Get("/").body.find("small.txt") != std::string::npos);
    EXPECT_LT(Clock::now() - pageStart, headTimeout);
    if (uploads) {
      const std::string content(1 << 20, static_cast<char>('0' + round));
      const auto uploadStart = Clock::now();
      ClientConnection upload(port_);
      upload.Send(UploadRequest("up.bin", content));
      EXPECT_EQ(upload.ReadReply(30s).body, "OK");
      EXPECT_LT(Clock::now() - uploadStart, headTimeout);
      EXPECT_EQ(ReadFile(ReceivePath("up.bin")), content);
    }
  }
  const size_t logged = uploads ? 7 : 3;  // with the probe's failed upload
  EXPECT_EQ(LogLines(logged).size(), logged);
}

TEST_F(SlowClientTest, OneMachineCannotTakeEveryConnectionSlot) {
  // Far more connections than there are slots, from one address, each trickling a head byte
  // every 2 s: never idle long enough for the head timeout.
  std::vector<std::unique_ptr<SlowHeadClient>> hoarders;
  for (int i = 0; i < 140; ++i)
    hoarders.push_back(std::make_unique<SlowHeadClient>(port_, 2s, "127.0.0.2"));
  std::this_thread::sleep_for(500ms);  // every hoarder is in, or has been turned away

  const HttpReply page = Get("/");
  ASSERT_TRUE(page.answered);
  EXPECT_NE(page.body.find("small.txt"), std::string::npos);
  ExpectServing();
}

TEST_F(SlowClientTest, HeadDeadlineCutsATricklingHeadButNotARequestWaitingItsTurn) {
  http::HttpServerOptions options;
  options.headTimeout = 2s;
  options.headDeadline = 3s;
  StartServer(options);

  // A request whose head is complete waits its turn behind a download for longer than the
  // head deadline and is still served.
  ClientConnection download(port_);
  download.Send("GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_FALSE(download.ReadSome(16).empty());
  ClientConnection waiting(port_);
  waiting.Send("GET /download/small.txt HTTP/1.1\r\nHost: x\r\n\r\n");

  // A head trickling in a byte every 500 ms is never idle for the 2 s head timeout and would
  // take half a minute to complete: the deadline cuts it.
  const std::string head = "GET /download/small.txt HTTP/1.1\r\nHost: x\r\nUser-Agent: y";
  ClientConnection trickling(port_);
  const auto start = Clock::now();
  bool cut = false;
  for (size_t i = 0; i < head.size() && !cut; ++i) {
    try {
      trickling.Send(head.substr(i, 1));
    } catch (const std::exception&) {
      cut = true;
      break;
    }
    cut = trickling.WaitForClose(500ms);
  }
  const auto elapsed = Clock::now() - start;
  EXPECT_TRUE(cut);
  EXPECT_GE(elapsed, options.headDeadline - 500ms);  // cut by the deadline, not before it
  EXPECT_LT(elapsed, options.headDeadline + 2s);

  download.Close();
  EXPECT_GE(Clock::now() - start, options.headDeadline);
  EXPECT_EQ(waiting.ReadReply().body, "small");
}

TEST_F(SlowClientTest, ClientsVanishingPartWayLeaveNothingBehind) {
  // Slowed down, so that a client can go while it runs.
  RecordingArchiver archiver("sleep 0.3; exec '" + fs::canonical(ExecutableDir() + "7z").string() +
                             "' \"$@\"");
  StartServer({}, archiver.Dir());
  const struct {
    const char* what;
    std::string request;
    size_t readBeforeClosing;  // bytes of the reply read before the client goes
    bool whileArchiving;       // goes once the archiver has started
  } cases[] = {
      {"mid-download", "GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n", 1 << 16, false},
      {"before the reply", "GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n", 0, false},
      {"mid-zip", "GET /downloadzipfolder/many.zip HTTP/1.1\r\nHost: x\r\n\r\n", 0, true},
      {"mid-zip transfer", "GET /downloadzip/all.zip HTTP/1.1\r\nHost: x\r\n\r\n", 1 << 12, false},
      {"half a head", "GET /downloadzip/all.zip HTTP/1.1\r\nHo", 0, false},
      {"half a body", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\nabc", 0, false},
      {"mid-upload", "", 0, false},
  };
  // An earlier upload of the same name must come through a broken one whole.
  const bool uploads = UploadRouteServed(port_);
  const std::string earlier = "earlier upload";
  if (uploads) WriteFile(ReceivePath("up.bin"), earlier);
  const std::string upload = UploadRequest("up.bin", std::string(4 << 20, 'u'));
  for (auto [what, request, readBeforeClosing, whileArchiving] : cases) {
    if (request.empty()) {
      if (!uploads) continue;
      request = upload.substr(0, upload.size() / 2);
    }
    SCOPED_TRACE(what);
    {
      const size_t runs = archiver.Calls().size();
      ClientConnection connection(port_);
      connection.Send(request);
      for (int i = 0; whileArchiving && i < 500 && archiver.Calls().size() == runs; ++i)
        std::this_thread::sleep_for(10ms);
      if (readBeforeClosing > 0) {
        EXPECT_FALSE(connection.ReadSome(readBeforeClosing).empty());
      }
      // Reset rather than close: the client is simply gone.
      const linger reset{1, 0};
      ::setsockopt(connection.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ExpectServing();
    ExpectNoTemporaryFiles();
    if (uploads) {
      EXPECT_EQ(ReadFile(ReceivePath("up.bin")), earlier);
    }
  }
  // Only the small downloads that checked the server were logged.
  const size_t checks = std::size(cases) - (uploads ? 0 : 1);
  const size_t probe = uploads ? 1 : 0;  // the failed upload that looked for the route
  const auto lines = LogLines(probe + checks);
  ASSERT_EQ(lines.size(), probe + checks);
  for (size_t i = probe; i < lines.size(); ++i)
    EXPECT_TRUE(lines[i].ends_with(" DownLoad: small.txt")) << lines[i];
  EXPECT_GE(archiver.Calls().size(), 2u);  // the zips did run
}

}  // namespace
}  // namespace quillbox::test
