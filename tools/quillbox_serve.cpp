// Headless share server for tests, benchmarks and manual checks:
//   quillbox-serve SEND_FOLDER RECEIVE_FOLDER [PORT]
// Runs the program's server code, prints each activity log line as it is made, and stops
// cleanly on SIGINT or SIGTERM (on Windows: Ctrl+C, or the end of standard input when that is a
// pipe).
#include <charconv>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

#include "host/console_program.h"
#include "host/executable_dir.h"
#include "server/server_thread.h"

namespace {

bool ParsePort(std::string_view text, uint16_t& port) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), port);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = quillbox::ProgramArguments(argc, argv);
  if (arguments.size() < 3 || arguments.size() > 4) {
    std::cerr << "usage: quillbox-serve SEND_FOLDER RECEIVE_FOLDER [PORT]\n";
    return 2;
  }
  uint16_t port = quillbox::PORT;
  if (arguments.size() == 4 && !ParsePort(arguments[3], port)) {
    std::cerr << "quillbox-serve: not a port: " << arguments[3] << "\n";
    return 2;
  }

  // Before any thread exists, so that only Wait() below sees the stop signals.
  quillbox::StopRequests stopRequests;

  auto folders = std::make_shared<quillbox::FolderSettingsSnapshot>();
  folders->Replace({arguments[1], arguments[2]});
  auto log = std::make_shared<quillbox::ActivityLogHandOff>();
  std::thread printer([log] {
    for (auto lines = log->WaitAndDrain(); !lines.empty(); lines = log->WaitAndDrain()) {
      for (const std::string& line : lines) std::printf("%s\n", line.c_str());
      std::fflush(stdout);
    }
  });
  // Closing the hand-off lets the printer finish what was posted and end.
  struct PrinterStop {
    quillbox::ActivityLogHandOff& log;
    std::thread& printer;
    ~PrinterStop() {
      log.Close();
      printer.join();
    }
  } printerStop{*log, printer};

  quillbox::ServerSetup setup{folders, log, quillbox::ExecutableDir(), {}};
  setup.http.port = port;

  std::unique_ptr<quillbox::THttpServerThread> server;
  try {
    server = std::make_unique<quillbox::THttpServerThread>(setup);
  } catch (const std::exception& error) {
    std::cerr << "quillbox-serve: " << error.what() << "\n";
    return 1;
  }
  const uint16_t bound = server->Port();
  std::printf("quillbox-serve: listening on port %u, temporary folder %s\n", bound,
              server->TempDir().c_str());
  std::fflush(stdout);

  stopRequests.Wait();
  server.reset();
  return 0;
}
