#include "server/server_thread.h"

#include "server/dispatcher.h"

namespace quillbox {

THttpServerThread::THttpServerThread(ServerSetup setup)
    : context_{std::move(setup.folders), std::move(setup.log), std::move(setup.programDir),
               tempDir_.Path(), std::make_shared<RunningProcesses>()},
      options_(setup.http),
      listening_(listeningPromise_.get_future().share()),
      thread_([this] { Execute(); }) {}

THttpServerThread::~THttpServerThread() {
  // Closing waits for every request thread, so a 7z still at work would hold it up until its
  // archive is done: it is stopped first, and its request ends unanswered.
  context_.archivers->StopAll();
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
