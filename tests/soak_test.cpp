// A long run of mixed requests against quillbox-serve as its own process: its open descriptors,
// temporary files and resident memory must not grow. QUILLBOX_SOAK_REQUESTS sets the length
// (1000 by default; tests/soak.sh runs 10 000).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "support/multipart.h"
#include "support/serve_process.h"
#include "support/server_fixture.h"

namespace quillbox::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

size_t SoakRequests() {
  const char* text = std::getenv("QUILLBOX_SOAK_REQUESTS");
  const size_t requests = text != nullptr ? std::strtoul(text, nullptr, 10) : 0;
  return requests > 0 ? requests : 1000;
}

struct Usage {
  size_t descriptors;
  size_t residentKiB;
};

// Measured once the server is idle again. A client that sends part of a head and closes at
// once keeps its connection until the head timeout (libmicrohttpd does not see that close), so
// idle means: no descriptor above atMost, or the head timeout passed twice over.
Usage IdleUsage(const ServeProcess& server, size_t atMost) {
  const auto deadline =
      std::chrono::steady_clock::now() + 2 * http::HttpServerOptions{}.headTimeout + 1s;
  Usage usage{server.OpenDescriptors(), server.ResidentKiB()};
  while (usage.descriptors > atMost && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    usage = {server.OpenDescriptors(), server.ResidentKiB()};
  }
  return usage;
}

enum class Kind {
  kPage,
  kSmall,
  kMedium,
  kZipFolder,
  kZipAll,
  kNotFound,
  kTraversal,
  kDefault,
  kUpload,
  kClosedAtOnce,
  kHalfHead,
  kGoneMidDownload,
  kCount
};

class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(root_ / "send/small.txt", "small");
    std::string medium(1 << 20, '\0');
    std::mt19937 random(5);
    for (char& c : medium) c = static_cast<char>(random());
    WriteFile(root_ / "send/medium.bin", medium);
    for (int i = 0; i < 10; ++i)
      WriteFile(root_ / ("send/folder/f" + std::to_string(i) + ".txt"), std::string(1000, 'f'));
    fs::create_directories(root_ / "receive");
    medium_ = medium.size();
  }

  // One request of the given kind; returns whether it makes an activity log line.
  bool Run(Kind kind, uint16_t port, size_t index) {
    switch (kind) {
      case Kind::kPage:
        EXPECT_NE(Request(port, "GET", "/").body.find("medium.bin"), std::string::npos);
        return false;
      case Kind::kSmall:
        EXPECT_EQ(Request(port, "GET", "/download/small.txt").body, "small");
        return true;
      case Kind::kMedium:
        EXPECT_EQ(Request(port, "GET", "/download/medium.bin").body.size(), medium_);
        return true;
      case Kind::kZipFolder:
        EXPECT_TRUE(Request(port, "GET", "/downloadzipfolder/folder.zip").body.starts_with("PK"));
        return true;
      case Kind::kZipAll:
        EXPECT_TRUE(Request(port, "GET", "/downloadzip/all.zip").body.starts_with("PK"));
        return true;
      case Kind::kNotFound:
        EXPECT_TRUE(Request(port, "GET", "/download/none.txt").body.starts_with("File not found"));
        return false;
      case Kind::kTraversal:
        EXPECT_TRUE(Request(port, "GET", "/download/..%2F..%2Fetc%2Fpasswd")
                        .body.starts_with("File not found"));
        return false;
      case Kind::kDefault:
        EXPECT_EQ(Request(port, "GET", "/favicon.ico").body, "");
        return false;
      case Kind::kUpload:
        return Upload(port, index);
      case Kind::kClosedAtOnce: {
        ClientConnection connection(port);
        return false;
      }
      case Kind::kHalfHead: {
        ClientConnection connection(port);
        connection.Send("GET /download/small.txt HTTP/1.1\r\nHo");
        return false;
      }
      case Kind::kGoneMidDownload: {
        ClientConnection connection(port);
        connection.Send("GET /download/medium.bin HTTP/1.1\r\nHost: x\r\n\r\n");
        EXPECT_FALSE(connection.ReadSome(4096).empty());
        const linger reset{1, 0};
        ::setsockopt(connection.Fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return false;
      }
      case Kind::kCount:
        break;
    }
    return false;
  }

  // Uploads go to a handful of names, so the receive folder stays small.
  bool Upload(uint16_t port, size_t index) {
    if (!uploads_) return false;
    const std::string name = "up" + std::to_string(index % 5) + ".bin";
    const std::string content(10000 + index % 1000, static_cast<char>('a' + index % 26));
    ClientConnection connection(port);
    connection.Send(UploadRequest(name, content));
    EXPECT_EQ(connection.ReadReply().body, "OK");
    return true;
  }

  bool uploads_ = false;

  TempFolder root_;
  size_t medium_ = 0;
};

TEST_F(Soak, MixedRequestsDoNotGrowTheServer) {
  const size_t requests = SoakRequests();
  const size_t warmUp = std::max<size_t>(100, requests / 10);
  ServeProcess server(root_ / "send", root_ / "receive");
  const uint16_t port = server.Port();
  uploads_ = UploadRouteServed(port);
  size_t logged = uploads_ ? 1 : 0;  // the probe's failed upload

  std::mt19937 random(11);
  size_t goneMidDownload = 0;  // logged if the reply fitted in the socket buffers before the reset
  Usage warm{};
  for (size_t i = 0; i < requests; ++i) {
    const auto kind = static_cast<Kind>(random() % static_cast<unsigned>(Kind::kCount));
    if (Run(kind, port, i)) ++logged;
    if (kind == Kind::kGoneMidDownload) ++goneMidDownload;
    if (i + 1 == warmUp) {
      // The baseline: every connection of the warm-up closed (and the server's own few left).
      std::this_thread::sleep_for(http::HttpServerOptions{}.headTimeout + 1s);
      warm = IdleUsage(server, 0);
    }
    if (HasFailure()) break;
  }
  // Every request that was logged has been answered; wait for the last lines to be printed.
  for (int i = 0; i < 250 && server.LogLines().size() < logged; ++i)
    std::this_thread::sleep_for(20ms);
  const Usage end = IdleUsage(server, warm.descriptors);
  std::printf("soak: %zu requests; after warm-up %zu fds, %zu KiB resident; at the end %zu fds, "
              "%zu KiB resident\n",
              requests, warm.descriptors, warm.residentKiB, end.descriptors, end.residentKiB);

  EXPECT_GE(server.LogLines().size(), logged);
  EXPECT_LE(server.LogLines().size(), logged + goneMidDownload);
  EXPECT_LE(end.descriptors, warm.descriptors);
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine, so resident memory says nothing here;
  // its leak checker reports on the server's own exit instead.
#else
  // Room for allocator slack only: steady growth per request shows in the longer run.
  EXPECT_LE(end.residentKiB, warm.residentKiB + 2048 + warm.residentKiB / 10);
#endif
  EXPECT_TRUE(fs::is_empty(server.TempDir()));
  for (const auto& entry : fs::directory_iterator(root_ / "receive"))
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();

  // A clean stop; under the sanitizers a leak makes the exit status non-zero.
  const int status = server.Signal(SIGTERM);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_FALSE(fs::exists(server.TempDir()));
}

}  // namespace
}  // namespace quillbox::test
