#include "server/server_thread.h"

#include "server/dispatcher.h"

namespace quillbox {

namespace {

std::unique_ptr<http::HttpServer> OpenListener(const http::HttpServerOptions& options,
                                               http::RequestHandler handler) {
  try {
    return std::make_unique<http::HttpServer>(options, std::move(handler));
  } catch (const std::system_error& error) {
    throw ListenError(options.port, error.code());
  }
}

}  // namespace

ListenError::ListenError(uint16_t port, std::error_code reason)
    : std::runtime_error("ポート " + std::to_string(port) + " を開けません: " + reason.message()),
      reason_(reason) {}

THttpServerThread::THttpServerThread(ServerSetup setup)
    : context_{std::move(setup.folders), std::move(setup.log), std::move(setup.programDir),
               tempDir_.Path(), std::make_shared<RunningProcesses>()},
      FServer(OpenListener(
          setup.http, [this](http::HttpExchange& exchange) { HandleRequest(context_, exchange); })),
      thread_([this] { Execute(); }) {}

THttpServerThread::~THttpServerThread() {
  // Closing waits for every request thread, so a 7z still at work would hold it up until its
  // archive is done: it is stopped first, and its request ends unanswered.
  context_.archivers->StopAll();
  FServer->Stop();
  thread_.join();
}

void THttpServerThread::Execute() {
  try {
    FServer->Run();
  } catch (...) {
    // The listener has failed; this ends the thread silently.
  }
}

}  // namespace quillbox
