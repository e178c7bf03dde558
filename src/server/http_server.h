#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "host/unique_fd.h"
#include "server/connection_watch.h"

struct MHD_Daemon;

namespace quillbox::http {

class HttpExchange;

// Called once per request, when its head has arrived. Throwing ends the request without a reply.
using RequestHandler = std::function<void(HttpExchange&)>;

struct HttpServerOptions {
  uint16_t port = 8080;  // 0 picks a free port (tests)
  unsigned listenBacklog = 5;
  // Connections open at once: one being served, the others having their heads read or waiting
  // their turn. Further clients wait in the listen backlog.
  unsigned connectionLimit = 128;
  // Connections open at once from one client address (a browser opens up to 6 per host), so
  // that one client cannot take every slot; further ones from it are closed at once.
  unsigned perAddressConnectionLimit = 16;
  // A connection that has not completed its request head within this time is closed, so an
  // idle or stalled client cannot hold the one connection slot.
  std::chrono::seconds headTimeout{5};
  // A request head must be complete this long after the connection was accepted, however
  // steadily it trickles in, or the connection is closed.
  std::chrono::seconds headDeadline{10};
  // Inactivity allowed once a request is being served (a body arriving or a reply going out).
  std::chrono::seconds transferTimeout{120};
  // Memory of the one connection; half of it is the buffer a request body is received into.
  // 256 KiB instead of libmicrohttpd's 32 KiB: an upload then arrives in 128 KiB reads instead
  // of 16 KiB ones, which halves the server's CPU time per uploaded byte (measured).
  size_t connectionMemory = 256 * 1024;
};

// libmicrohttpd with a thread per connection. Exactly one request is handled and answered at a
// time, in the order in which request heads complete; a client that connects and sends nothing
// therefore holds up no one.
class HttpServer {
 public:
  // Binds and listens on every local IPv4 address; throws std::system_error when it cannot.
  HttpServer(const HttpServerOptions& options, RequestHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  uint16_t Port() const { return port_; }
  // Serves until Stop() is called from any thread.
  void Run();
  void Stop();

 private:
  RequestHandler handler_;
  HttpServerOptions options_;
  MHD_Daemon* daemon_ = nullptr;
  uint16_t port_ = 0;

  // Requests whose heads are complete, in order; the first is being handled or answered.
  bool AwaitTurn(HttpExchange* exchange);  // false when the server is stopping
  void EndTurn(HttpExchange* exchange);
  std::mutex turnMutex_;
  std::condition_variable turnChanged_;
  std::deque<HttpExchange*> queue_;
  bool stopping_ = false;

  // Cuts connections whose head is overdue or whose file reply can no longer be completed.
  ConnectionWatch watch_{std::chrono::milliseconds(250)};

  friend struct HttpServerCallbacks;
};

}  // namespace quillbox::http
