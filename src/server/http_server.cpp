#include "server/http_server.h"

#include <microhttpd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "host/allocator_policy.h"
#include "host/sockets.h"
#include "host/system_error.h"
#include "server/http_exchange.h"

namespace quillbox::http {

struct HttpServerCallbacks {
  static void* LogUri(void* cls, const char* uri, MHD_Connection* connection) {
    (void)cls;
    return new HttpExchange(connection, uri);
  }

  // No decoding at all: the routes see the target exactly as sent and decode it themselves.
  static size_t KeepEscapes(void* cls, MHD_Connection* connection, char* text) {
    (void)cls;
    (void)connection;
    return std::strlen(text);
  }

  static std::string PeerAddress(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return {};
    if (info->client_addr->sa_family != AF_INET) return {};
    sockaddr_in address;
    std::memcpy(&address, info->client_addr, sizeof address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
  }

  static SocketHandle SocketOf(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    return info != nullptr ? static_cast<SocketHandle>(info->connect_fd) : kNoSocket;
  }

  // Whether the peer has reset the connection (or it has failed otherwise). A peer that has only
  // shut its sending side after the request (FIN) still reads the reply and is not counted.
  static bool PeerHasReset(MHD_Connection* connection) {
    const SocketHandle socket = SocketOf(connection);
    return socket != kNoSocket && HasSocketFailed(socket);
  }

  static void ConnectionChanged(void* cls, MHD_Connection* connection, void** socketContext,
                                MHD_ConnectionNotificationCode code) {
    (void)socketContext;
    auto& server = *static_cast<HttpServer*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const SocketHandle socket = SocketOf(connection);
      if (socket != kNoSocket) {
        server.watch_.ExpectHeadBy(connection, socket,
                                   ConnectionWatch::Clock::now() + server.options_.headDeadline);
      }
    } else {
      server.watch_.Forget(connection);
    }
  }

  static void SetTimeout(MHD_Connection* connection, std::chrono::seconds timeout) {
    // Setting it also restarts the inactivity timer, which a long handler (archiving, a big
    // page) must not have used up.
    MHD_set_connection_option(connection, MHD_CONNECTION_OPTION_TIMEOUT,
                              static_cast<unsigned int>(timeout.count()));
  }

  static MHD_Result Fail(HttpExchange& exchange) {
    exchange.failed_ = true;
    return MHD_NO;
  }

  static MHD_Result Access(void* cls, MHD_Connection* connection, const char* url,
                           const char* method, const char* version, const char* uploadData,
                           size_t* uploadDataSize, void** requestState) {
    (void)version;
    auto& server = *static_cast<HttpServer*>(cls);
    auto* exchange = static_cast<HttpExchange*>(*requestState);
    if (exchange == nullptr) {
      exchange = new HttpExchange(connection, url);
      *requestState = exchange;
    }
    if (exchange->failed_) return MHD_NO;

    if (!exchange->handled_) {
      server.watch_.HeadArrived(connection);
      // Each connection has its own thread, so heads of waiting clients are read as they come;
      // requests then take turns here: one is handled and answered at a time, in the order
      // their heads completed.
      if (!server.AwaitTurn(exchange)) return Fail(*exchange);
      // A client that gave up while waiting (reset its connection) gets no work done for it.
      if (PeerHasReset(connection)) return Fail(*exchange);
      exchange->handled_ = true;
      exchange->method_ = method;
      exchange->clientIP_ = PeerAddress(connection);
      SetTimeout(connection, server.options_.transferTimeout);
      try {
        server.handler_(*exchange);
      } catch (...) {
        return Fail(*exchange);
      }
      SetTimeout(connection, server.options_.transferTimeout);
      return MHD_YES;
    }

    if (*uploadDataSize != 0) {
      if (exchange->bodySink_) {
        try {
          exchange->bodySink_->Consume(std::string_view(uploadData, *uploadDataSize));
        } catch (...) {
          return Fail(*exchange);
        }
      }
      *uploadDataSize = 0;
      return MHD_YES;
    }

    if (exchange->bodySink_) {
      try {
        exchange->bodySink_->Finish(*exchange);
      } catch (...) {
        return Fail(*exchange);
      }
      exchange->bodySink_.reset();
      SetTimeout(connection, server.options_.transferTimeout);
    }
    return QueueReply(server, *exchange);
  }

  static void FreeText(void* text) { delete static_cast<std::string*>(text); }

  static MHD_Result QueueReply(HttpServer& server, HttpExchange& exchange) {
    MHD_Response* response = nullptr;
    if (exchange.fileBody_) {
      // A file that shrinks while it is sent would leave the reply unfinishable: the watch cuts
      // the connection then. One that grows is sent up to the announced length.
      const SocketHandle socket = SocketOf(exchange.connection_);
      if (socket != kNoSocket) {
        server.watch_.WatchFileReply(exchange.connection_, socket, exchange.fileBody_.Get(),
                                     exchange.fileSize_);
      }
      response = MHD_create_response_from_fd64(exchange.fileSize_, exchange.fileBody_.Get());
      if (response != nullptr) exchange.fileBody_.Release();  // the response closes it
    } else {
      auto* text = new std::string(std::move(exchange.textBody_));
      response = MHD_create_response_from_buffer_with_free_callback_cls(text->size(), text->data(),
                                                                        FreeText, text);
      if (response == nullptr) delete text;
    }
    if (response == nullptr) return Fail(exchange);

    bool headersOk =
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                                exchange.contentType_.c_str()) == MHD_YES &&
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close") == MHD_YES;
    for (const auto& [name, value] : exchange.headers_) {
      headersOk =
          headersOk && MHD_add_response_header(response, name.c_str(), value.c_str()) == MHD_YES;
    }
    const MHD_Result queued =
        headersOk ? MHD_queue_response(exchange.connection_, MHD_HTTP_OK, response) : MHD_NO;
    MHD_destroy_response(response);
    if (queued != MHD_YES) exchange.failed_ = true;
    return queued;
  }

  static void Completed(void* cls, MHD_Connection* connection, void** requestState,
                        MHD_RequestTerminationCode code) {
    auto& server = *static_cast<HttpServer*>(cls);
    // Before libmicrohttpd closes the socket: the watch lets go of it first.
    server.watch_.Forget(connection);
    auto* exchange = static_cast<HttpExchange*>(*requestState);
    if (exchange == nullptr) return;
    *requestState = nullptr;
    // A HEAD reply carries no body, so nothing was sent that could be logged.
    const bool sentInFull = code == MHD_REQUEST_TERMINATED_COMPLETED_OK && !exchange->failed_ &&
                            exchange->method_ != "HEAD";
    if (exchange->onFinished_) {
      try {
        exchange->onFinished_(sentInFull);
      } catch (...) {
        // Nothing is left to answer; the server goes on with the next connection.
      }
    }
    // What the request still holds (an upload's unfinished hidden file) goes before the next
    // request may run, so that one never sees it.
    exchange->bodySink_.reset();
    // Only now may the next request go: its log line must not overtake this one's.
    server.EndTurn(exchange);
    delete exchange;
  }
};

HttpServer::HttpServer(const HttpServerOptions& options, RequestHandler handler)
    : handler_(std::move(handler)), options_(options) {
  // sendfile() cannot suppress SIGPIPE per call; with the signal ignored here, MHD keeps using
  // it instead of falling back to copying through user space.
  IgnoreBrokenPipeSignal();
  // A big share's page takes tens of MiB while it is built and sent; give them back afterwards.
  ReturnLargeBlocksWhenFreed();

  // A thread per connection: libmicrohttpd then hands sendfile() 2 MiB at a time instead of
  // 128 KiB between trips through its event loop (measured: about 10 % of the download rate),
  // and polls each socket level-triggered, so a client that closes mid-request is noticed at
  // once. Clients beyond the connection limit wait in the listen backlog.
  daemon_ = MHD_start_daemon(
      MHD_USE_THREAD_PER_CONNECTION | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_POLL, options.port,
      nullptr, nullptr, &HttpServerCallbacks::Access, this, MHD_OPTION_CONNECTION_LIMIT,
      options.connectionLimit, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
      options.perAddressConnectionLimit, MHD_OPTION_LISTEN_BACKLOG_SIZE, options.listenBacklog,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, options.connectionMemory, MHD_OPTION_CONNECTION_TIMEOUT,
      static_cast<unsigned int>(options.headTimeout.count()), MHD_OPTION_URI_LOG_CALLBACK,
      &HttpServerCallbacks::LogUri, this, MHD_OPTION_UNESCAPE_CALLBACK,
      &HttpServerCallbacks::KeepEscapes, this, MHD_OPTION_NOTIFY_COMPLETED,
      &HttpServerCallbacks::Completed, this, MHD_OPTION_NOTIFY_CONNECTION,
      &HttpServerCallbacks::ConnectionChanged, this, MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
      MHD_OPTION_END);
  if (daemon_ == nullptr) {
    const int error = errno != 0 ? errno : EADDRINUSE;
    throw SystemError("listen on port " + std::to_string(options.port), error);
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  port_ = info != nullptr ? info->port : options.port;
}

HttpServer::~HttpServer() {
  Stop();  // requests still waiting for their turn give up, so the daemon's threads can end
  MHD_stop_daemon(daemon_);
}

void HttpServer::Run() {
  std::unique_lock lock(turnMutex_);
  turnChanged_.wait(lock, [this] { return stopping_; });
}

void HttpServer::Stop() {
  std::lock_guard lock(turnMutex_);
  stopping_ = true;
  turnChanged_.notify_all();
}

bool HttpServer::AwaitTurn(HttpExchange* exchange) {
  std::unique_lock lock(turnMutex_);
  queue_.push_back(exchange);
  turnChanged_.wait(lock, [&] { return stopping_ || queue_.front() == exchange; });
  return !stopping_;
}

void HttpServer::EndTurn(HttpExchange* exchange) {
  std::lock_guard lock(turnMutex_);
  if (std::erase(queue_, exchange) != 0) turnChanged_.notify_all();
}

}  // namespace quillbox::http
