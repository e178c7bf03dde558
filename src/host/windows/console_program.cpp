#include "host/console_program.h"

#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <thread>

#include "host/windows/utf16.h"
#include "host/windows/windows_error.h"

namespace quillbox {
namespace {

// Set once a stop has been asked for; lives as long as the process, since a console handler
// or the standard-input reader may still signal it while the program ends.
HANDLE StopEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      SetEvent(StopEvent());
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(ToUtf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

struct StopRequests::State {};

StopRequests::StopRequests() : state_(std::make_unique<State>()) {
  if (StopEvent() == nullptr) throw WindowsError("create an event");
  SetConsoleCtrlHandler(&OnConsoleEvent, TRUE);
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input != nullptr && input != INVALID_HANDLE_VALUE && GetFileType(input) == FILE_TYPE_PIPE) {
    // Whoever started us without a console asks us to stop by closing our standard input.
    std::thread([input] {
      char buffer[256];
      DWORD got = 0;
      while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
      }
      SetEvent(StopEvent());
    }).detach();
  }
}

StopRequests::~StopRequests() {
  SetConsoleCtrlHandler(&OnConsoleEvent, FALSE);
}

void StopRequests::Wait() {
  WaitForSingleObject(StopEvent(), INFINITE);
}

}  // namespace quillbox
