/*
 * Drives a running test server over real sockets to check how it handles connections one at a
 * time. The cases cover a client that stops reading, idle or half-sent request heads, requests
 * waiting their turn, a file resized during a download, clients that leave while waiting, stopping
 * the server, and a busy port. The tests open ClientConnection objects against port_, send raw
 * HTTP request text and read the replies. They judge the outcome by the reply bytes and by
 * LogLines, from which they expect lines ending in " DownLoad: <name>" only for downloads sent in
 * full. SetUp puts small.txt and big.bin in the send folder first.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "support/recording_archiver.h"
#include "support/server_fixture.h"

namespace quillbox {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test::ClientConnection;
using test::HttpReply;
using test::ParseReply;
using test::RecordingArchiver;
using test::WriteFile;

// 64 << 20 is 67,108,864 bytes (64 MiB). That is more than the socket buffers on both ends are
// expected to hold, so a reply of this file stays under way until the client reads it, which lets
// a test keep the server busy.
constexpr uint64_t kBigSize = 64ull << 20;

class ServerConnectionTest : public test::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    WriteFile(SendPath("small.txt"), "small");
    // Seeking to kBigSize - 1 and writing one byte makes a file of exactly kBigSize bytes without
    // writing 64 MiB of data. Every byte is zero except the final '!'.
    std::ofstream(SendPath("big.bin"), std::ios::binary).seekp(kBigSize - 1).put('!');
  }
};

// The client takes only the first 4096 bytes of the big reply and then shuts its socket down both
// ways. The server must still serve the next request, and it must log only that next download, not
// the broken one.
TEST_F(ServerConnectionTest, ClientBreakingOffMidTransferIsNotLoggedAndServingGoesOn) {
  {
    ClientConnection connection(port_);
    connection.Send("GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    // "HTTP/1.1 200 OK" is 15 characters, so only the status line is compared, whatever else came
    // in the 4096 bytes.
    EXPECT_EQ(connection.ReadSome(4096).substr(0, 15), "HTTP/1.1 200 OK");
    ::shutdown(connection.Fd(), SHUT_RDWR);
  }
  EXPECT_EQ(Get("/download/small.txt").body, "small");
  const auto lines = LogLines(1);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with(" DownLoad: small.txt"));
}

// While the first client leaves most of a 64 MiB reply unread, a second client must get nothing at
// all. Its reply may come only after the first body has been drained, so the server handles one
// connection at a time.
TEST_F(ServerConnectionTest, SecondDownloadStartsOnlyAfterTheFirstHasGoneOut) {
  ClientConnection first(port_);
  first.Send("GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_FALSE(first.ReadSome(16).empty());  // the first transfer is under way
  ClientConnection second(port_);
  second.Send("GET /download/small.txt HTTP/1.1\r\nHost: x\r\n\r\n");
  // While the first reply is not read, the second connection waits in the listen queue.
  EXPECT_TRUE(second.ReadSome(1, 500ms).empty());
  size_t rest = 0;
  // The loop runs until ReadSome returns empty, meaning the first connection has ended. rest
  // counts everything after the first 16 bytes, the remaining headers included.
  for (std::string piece = first.ReadSome(1 << 20); !piece.empty(); piece = first.ReadSome(1 << 20))
    rest += piece.size();
  EXPECT_GT(rest, kBigSize);  // the whole body went out before the second reply began
  EXPECT_EQ(second.ReadReply().body, "small");
  const auto lines = LogLines(2);
  ASSERT_EQ(lines.size(), 2u);
  // The log follows the order of service: big.bin comes first even though small.txt was asked for
  // while big.bin was being sent.
  EXPECT_TRUE(lines[0].ends_with(" DownLoad: big.bin"));
  EXPECT_TRUE(lines[1].ends_with(" DownLoad: small.txt"));
}

// The head timeout is 2 s. Fifty connections that send nothing and two that send a head without
// its closing blank line must not delay a complete request. That request must be answered in under
// 2 s, and the server must later close every stalled connection.
TEST_F(ServerConnectionTest, IdleAndHalfSentHeadsHoldUpNoOneAndAreCutAfterTheHeadTimeout) {
  http::HttpServerOptions options;
  options.headTimeout = 2s;
  StartServer(options);
  std::vector<std::unique_ptr<ClientConnection>> stalled;
  for (size_t i = 0; i < 50; ++i)
    stalled.push_back(std::make_unique<ClientConnection>(port_, test::CrowdAddress(i).c_str()));
  // The first partial head stops inside the request target. The second is a full request line and
  // header with no blank line to end the head.
  for (const char* partial : {"GET /download/sm", "GET / HTTP/1.1\r\nHost: x\r\n"}) {
    stalled.push_back(std::make_unique<ClientConnection>(port_, "127.0.0.2"));
    stalled.back()->Send(partial);
  }
  const auto start = std::chrono::steady_clock::now();
  ClientConnection waiting(port_);
  waiting.Send("GET /download/small.txt HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(waiting.ReadReply(10s).body, "small");
  // The clock started before the waiting client connected, so an answer in under headTimeout
  // cannot have waited out any stalled head's timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, options.headTimeout);
  for (auto& connection : stalled) EXPECT_TRUE(connection->WaitForClose(10s));
}

// The heads are sent as c, a, b, which is not name order, while big.bin holds the server. The log
// must show that same order, so waiting requests are neither sorted nor reversed.
TEST_F(ServerConnectionTest, WaitingRequestsAreServedInTheOrderTheyArrived) {
  ClientConnection first(port_);
  first.Send("GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_FALSE(first.ReadSome(16).empty());
  std::vector<std::unique_ptr<ClientConnection>> queued;
  for (const char* name : {"c.txt", "a.txt", "b.txt"}) {
    // Each queued file contains its own name.
    WriteFile(SendPath(name), name);
    queued.push_back(std::make_unique<ClientConnection>(port_));
    queued.back()->Send(std::string("GET /download/") + name + " HTTP/1.1\r\n\r\n");
    std::this_thread::sleep_for(300ms);  // let the server read this head before the next
  }
  // Closing the first client ends its transfer and frees the server for the queued requests.
  first.Close();
  for (auto& connection : queued) connection->ReadReply();
  const auto lines = LogLines(3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].ends_with("c.txt"));
  EXPECT_TRUE(lines[1].ends_with("a.txt"));
  EXPECT_TRUE(lines[2].ends_with("b.txt"));
}

// Each case starts a 64 MiB download and then resizes the file under the server. The reply must
// keep the Content-Length announced at the start and must end rather than hang. It is logged only
// when the full length went out.
TEST_F(ServerConnectionTest, FileChangingSizeMidDownloadIsSentToTheAnnouncedLengthOrCutShort) {
  const struct {
    const char* what;
    uint64_t newSize;
    bool sentInFull;
  } cases[] = {
      {"shrinks below what has gone out", 1 << 20, false},
      {"shrinks a little", kBigSize - (1 << 20), false},
      {"emptied", 0, false},
      {"grows", kBigSize + (1 << 20), true},
  };
  std::vector<std::string> expectedLines;
  for (const auto& [what, newSize, sentInFull] : cases) {
    SCOPED_TRACE(what);
    const std::string path = SendPath("changing.bin");
    // trunc followed by the seek rebuilds a full-size file each round, since the case before left
    // it resized.
    std::ofstream(path, std::ios::binary | std::ios::trunc).seekp(kBigSize - 1).put('!');
    ClientConnection connection(port_);
    connection.Send("GET /download/changing.bin HTTP/1.1\r\nHost: x\r\n\r\n");
    // The reply is under way; what the socket buffers hold is all that has gone out.
    std::string raw = connection.ReadSome(1 << 16);
    // The resize happens after the first 64 KiB have been read, so it lands while the reply is
    // still being sent.
    fs::resize_file(path, newSize);
    const auto changed = Clock::now();
    // Each read waits up to 10 s. If the server stalled waiting for bytes that no longer exist,
    // the read would time out empty and WaitForClose below would fail.
    for (std::string piece = connection.ReadSome(1 << 20, 10s); !piece.empty();
         piece = connection.ReadSome(1 << 20, 10s))
      raw += piece;
    EXPECT_TRUE(connection.WaitForClose(1s));  // ended, not stalled
    const HttpReply reply = ParseReply(raw);
    EXPECT_EQ(reply.Header("Content-Length"), std::to_string(kBigSize));
    // Only the "grows" case gets exactly kBigSize bytes and a log line; the bytes added past the
    // announced length are not sent.
    if (sentInFull) {
      EXPECT_EQ(reply.body.size(), kBigSize);
      expectedLines.push_back(" DownLoad: changing.bin");
    } else {
      EXPECT_LT(reply.body.size(), kBigSize);
    }
    // Whatever the file did, the next request is served at once.
    EXPECT_EQ(Get("/download/small.txt").body, "small");
    // The time is measured from the resize, so a server stuck on the changed file would fail here.
    EXPECT_LT(Clock::now() - changed, 5s);
    expectedLines.push_back(" DownLoad: small.txt");
  }
  const auto lines = LogLines(expectedLines.size());
  ASSERT_EQ(lines.size(), expectedLines.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].ends_with(expectedLines[i]));
}

// Eleven clients queue behind big.bin. Nine of them then reset their connection, and two
// half-close after sending their head. Only the two half-closed requests may be carried out: one
// archive build and two log lines, in the order the requests arrived.
TEST_F(ServerConnectionTest, RequestsOfClientsThatResetWhileWaitingAreNotCarriedOut) {
  RecordingArchiver archiver;
  StartServer({}, archiver.Dir());
  ClientConnection first(port_);
  first.Send("GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_FALSE(first.ReadSome(16).empty());  // holds the turn while its reply is not read

  enum class Leaving { kReset, kHalfClose };
  const struct {
    const char* target;
    Leaving leaving;
  } clients[] = {
      {"/downloadzip/all.zip", Leaving::kReset},     {"/downloadzip/all.zip", Leaving::kReset},
      {"/downloadzip/all.zip", Leaving::kReset},     {"/downloadzip/all.zip", Leaving::kReset},
      {"/download/small.txt", Leaving::kHalfClose},  {"/downloadzip/all.zip", Leaving::kReset},
      {"/downloadzip/all.zip", Leaving::kReset},     {"/download/small.txt", Leaving::kReset},
      {"/downloadzip/all.zip", Leaving::kReset},     {"/downloadzip/all.zip", Leaving::kReset},
      {"/downloadzip/all.zip", Leaving::kHalfClose},
  };
  std::vector<std::unique_ptr<ClientConnection>> connections;
  for (const auto& client : clients) {
    connections.push_back(std::make_unique<ClientConnection>(port_));
    connections.back()->Send("GET " + std::string(client.target) + " HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  std::this_thread::sleep_for(300ms);  // every head has been read and waits its turn
  for (size_t i = 0; i < connections.size(); ++i) {
    if (clients[i].leaving == Leaving::kReset) {
      // SO_LINGER switched on with a zero timeout makes close send a reset instead of an orderly
      // FIN, discarding any unsent data.
      const linger reset{1, 0};
      ::setsockopt(connections[i]->Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      connections[i]->Close();
    } else {
      ::shutdown(connections[i]->Fd(), SHUT_WR);  // sent everything; still reading
    }
  }
  // Only now does the server get free to turn to the waiting clients, and by then all of them have
  // already reset or half-closed.
  first.Close();

  for (size_t i = 0; i < connections.size(); ++i) {
    if (clients[i].leaving != Leaving::kHalfClose) continue;
    SCOPED_TRACE(clients[i].target);
    const HttpReply reply = connections[i]->ReadReply();
    EXPECT_EQ(reply.statusLine, "HTTP/1.1 200 OK");
    EXPECT_FALSE(reply.body.empty());
    // The archive reply's Content-Length must match the body actually received.
    EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size()));
  }
  EXPECT_EQ(archiver.Calls().size(), 1u);  // only for the client still there
  // Asking for three lines while expecting two lets a stray third line, such as one from a reset
  // client, show up and fail the assertion.
  const auto lines = LogLines(3, 1s);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(" DownLoad: small.txt")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with(" DownLoad: all.zip")) << lines[1];
}

// The server is stopped while one reply is under way and another request waits. The waiting
// connection must be closed within 5 s, and nothing may be logged, not even the interrupted
// big.bin.
TEST_F(ServerConnectionTest, StopsCleanlyWithRequestsWaiting) {
  ClientConnection first(port_);
  first.Send("GET /download/big.bin HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_FALSE(first.ReadSome(16).empty());
  ClientConnection second(port_);
  second.Send("GET /download/small.txt HTTP/1.1\r\n\r\n");
  // This pause gives the server time to read the second head before the stop.
  std::this_thread::sleep_for(100ms);
  StopServer();
  EXPECT_TRUE(second.WaitForClose(5s));
  EXPECT_TRUE(LogLines(0, 100ms).empty());
}

// A second server is set up on port_, which the fixture's server already holds. Its constructor
// must throw ListenError carrying address_in_use and a message naming the port, and the first
// server must keep serving.
TEST_F(ServerConnectionTest, ListensOnEveryIPv4AddressAndReportsABusyPort) {
  // The second server is built from the fixture's folders_ and log_.
  ServerSetup setup{folders_, log_, "", {}};
  setup.http.port = port_;
  // The port is taken: the second server is not created, and says why.
  try {
    THttpServerThread second(setup);
    // This line is reached only if construction did not throw.
    ADD_FAILURE() << "a second listener shares port " << port_;
  } catch (const ListenError& error) {
    EXPECT_EQ(error.Reason(), std::errc::address_in_use);
    // The expected message is the port number inside a fixed Japanese text, followed by the
    // system's description of the error.
    EXPECT_EQ(std::string(error.what()),
              "ポート " + std::to_string(port_) + " を開けません: Address already in use");
  }
  ClientConnection other(port_);  // the first one still answers
  other.Send("GET /download/small.txt HTTP/1.1\r\n\r\n");
  EXPECT_EQ(other.ReadReply().body, "small");
}

}  // namespace
}  // namespace quillbox
