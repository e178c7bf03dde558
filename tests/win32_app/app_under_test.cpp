/*
 * Builds a fresh copy of quillbox.exe's folder and runs the program from it. The constructor
 * copies the program and its tools from the test's own folder and writes config.ini. Start
 * launches the program with that folder as its working directory and keeps the process handle,
 * which WaitForExit and the destructor wait on, so Start comes first.
 */
#include "win32_app/app_under_test.h"

#include <stdexcept>
#include <vector>

#include "host/executable_dir.h"
#include "host/windows/utf16.h"

namespace quillbox::test {

namespace {

void CopyBesideProgram(const std::string& name, const WindowsFolder& folder) {
  const std::wstring from = Wide(ExecutableDir() + name);
  const std::wstring to = Wide(folder / name);
  // The TRUE flag fails the copy when the file is already there instead of overwriting it.
  if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) {
    throw std::runtime_error("cannot copy " + name + " (error " + std::to_string(GetLastError()) +
                             ")");
  }
}

}  // namespace

AppUnderTest::AppUnderTest(const AppFolderContent& content) {
  CopyBesideProgram("quillbox.exe", folder_);
  CopyBesideProgram("7z.exe", folder_);
  if (content.withQrencode) CopyBesideProgram("qrencode.exe", folder_);
  WriteTestFile(ConfigIniPath(), content.configIni);
}

AppUnderTest::~AppUnderTest() {
  if (!process_) return;
  // A zero-timeout wait only asks whether the program still runs; a program that has already ended
  // is left alone.
  if (WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.Get(), 99);
    WaitForSingleObject(process_.Get(), 10000);  // its files are released before they go
  }
}

void AppUnderTest::Start() {
  const std::wstring program = Wide(folder_ / "quillbox.exe");
  // CreateProcessW may write into its command-line buffer, so it gets a writable, NUL-terminated
  // copy, with the path quoted so that spaces in the folder stay one argument.
  std::vector<wchar_t> commandLine(program.begin(), program.end());
  commandLine.insert(commandLine.begin(), L'"');
  commandLine.push_back(L'"');
  commandLine.push_back(L'\0');
  const std::wstring workingDir = Wide(folder_.Base());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      workingDir.c_str(), &startup, &started)) {
    throw std::runtime_error("cannot start quillbox.exe (error " + std::to_string(GetLastError()) +
                             ")");
  }
  // Only the process handle is needed for waits, so the thread handle is closed at once.
  CloseHandle(started.hThread);
  process_.Reset(started.hProcess);
  processId_ = started.dwProcessId;
}

std::optional<DWORD> AppUnderTest::WaitForExit(std::chrono::milliseconds limit) {
  if (WaitForSingleObject(process_.Get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
    return std::nullopt;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(process_.Get(), &code)) return std::nullopt;
  return code;
}

}  // namespace quillbox::test
