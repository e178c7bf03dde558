#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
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

// The listener could not be opened. what() is the sentence for the person at the desktop, e.g.
// "ポート 8080 を開けません: Address already in use"; Reason() is the system's error.
class ListenError : public std::runtime_error {
 public:
  ListenError(uint16_t port, std::error_code reason);
  std::error_code Reason() const { return reason_; }

 private:
  std::error_code reason_;
};

// The share server: the listener (FServer) is opened by the constructor, so whoever starts the
// server knows at once whether it serves; its own thread then keeps it running, passing every
// request to HandleRequest, one at a time, until the object goes.
class THttpServerThread {
 public:
  // Opens the listener, then starts the thread; throws ListenError when the port cannot be
  // opened (nothing is left running then).
  explicit THttpServerThread(ServerSetup setup);
  // Stops the listener, cutting off a transfer in progress and killing a 7z at work, and joins
  // the thread.
  ~THttpServerThread();
  THttpServerThread(const THttpServerThread&) = delete;
  THttpServerThread& operator=(const THttpServerThread&) = delete;

  // The port being listened on (the chosen one when the setup asked for any free port). The
  // listener is open from construction on, so this never waits and is never 0.
  uint16_t Port() const { return FServer->Port(); }
  const std::string& TempDir() const { return tempDir_.Path(); }

 private:
  void Execute();

  PrivateTempDir tempDir_;
  ServerContext context_;
  std::unique_ptr<http::HttpServer> FServer;
  std::thread thread_;
};

}  // namespace quillbox
