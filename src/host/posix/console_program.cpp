/*
 * Passes argv through as the program arguments, and turns SIGINT and SIGTERM into stop requests by
 * blocking them and collecting them with sigwait.
 */
#include "host/console_program.h"

#include <pthread.h>
#include <signal.h>

namespace quillbox {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

struct StopRequests::State {
  sigset_t signals;
};

StopRequests::StopRequests() : state_(std::make_unique<State>()) {
  sigemptyset(&state_->signals);
  sigaddset(&state_->signals, SIGINT);
  sigaddset(&state_->signals, SIGTERM);
  // Threads created afterwards inherit this mask, so none of them is interrupted by these signals.
  pthread_sigmask(SIG_BLOCK, &state_->signals, nullptr);
}

StopRequests::~StopRequests() = default;

void StopRequests::Wait() {
  int received = 0;
  sigwait(&state_->signals, &received);
}

}  // namespace quillbox
