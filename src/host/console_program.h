#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quillbox {

// The arguments of a console program as UTF-8 texts, program name first: argv as it is on
// POSIX; on Windows the wide command line read back by CommandLineToArgvW, since argv there is
// in the ANSI code page and would lose a Japanese folder name.
std::vector<std::string> ProgramArguments(int argc, char** argv);

// The requests to stop a console program. POSIX: SIGINT and SIGTERM, blocked from construction on
// (construct it before any thread exists) so that only Wait() sees them. Windows: Ctrl+C,
// Ctrl+Break and the console closing, and, when standard input is a pipe, the end of it (how a
// parent process without a console asks the program to stop).
class StopRequests {
 public:
  StopRequests();
  ~StopRequests();
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  // Blocks until a stop has been requested.
  void Wait();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace quillbox
