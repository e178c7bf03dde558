#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "host/private_temp_dir.h"
#include "server/http_server.h"
#include "server/server_context.h"

namespace quillbox {

inline constexpr uint16_t PORT = 8080;

struct ServerSetup {
  std::shared_ptr<FolderSettingsSnapshot> folders;
  std::shared_ptr<ActivityLogHandOff> log;
  std::string programDir;        // folder of 7z, ending in "/"
  http::HttpServerOptions http;  // port PORT unless a test picks another
};

// The share server's own thread: it binds the listener (FServer) and runs its loop, passing
// every request to HandleRequest, one at a time, until the object goes.
class THttpServerThread {
 public:
  // Starts the thread at once; the listener is fully configured before the thread runs.
  explicit THttpServerThread(ServerSetup setup);
  // Stops the listener, cutting off a transfer in progress and killing a 7z at work, and joins
  // the thread.
  ~THttpServerThread();
  THttpServerThread(const THttpServerThread&) = delete;
  THttpServerThread& operator=(const THttpServerThread&) = delete;

  // Waits until the listener is up and returns its port, or 0 when it could not bind (the
  // thread has then ended; nothing is reported anywhere else).
  uint16_t WaitUntilListening() const { return listening_.get(); }
  const std::string& TempDir() const { return tempDir_.Path(); }

 private:
  void Execute();

  PrivateTempDir tempDir_;
  ServerContext context_;
  http::HttpServerOptions options_;
  std::unique_ptr<http::HttpServer> FServer;  // set by the thread before listening_ is ready
  std::promise<uint16_t> listeningPromise_;
  std::shared_future<uint16_t> listening_;
  std::thread thread_;
};

}  // namespace quillbox
