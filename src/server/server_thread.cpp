#include "server/server_thread.h"

#include "server/dispatcher.h"

namespace quillbox {

THttpServerThread::THttpServerThread(ServerSetup setup)
    : context_{std::move(setup.folders), std::move(setup.log), std::move(setup.programDir),
               tempDir_.Path()},
      options_(setup.http),
      listening_(listeningPromise_.get_future().share()),
      thread_([this] { Execute(); }) {}

THttpServerThread::~THttpServerThread() {
  if (WaitUntilListening() != 0) FServer->Stop();
  thread_.join();
}

void THttpServerThread::Execute() {
  try {
    FServer = std::make_unique<http::HttpServer>(
        options_, [this](http::HttpExchange& exchange) { HandleRequest(context_, exchange); });
  } catch (...) {
    listeningPromise_.set_value(0);
    return;
  }
  listeningPromise_.set_value(FServer->Port());
  try {
    FServer->Run();
  } catch (...) {
    // The listener has failed; like a failed bind, this ends the thread silently.
  }
}

}  // namespace quillbox
