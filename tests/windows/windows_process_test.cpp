// External programs on Windows: each argument reaches the child as exactly itself, through
// CommandLineToArgvW and through a real CreateProcessW; a running child can be stopped.
#include <gtest/gtest.h>
#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <chrono>
#include <future>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "host/executable_dir.h"
#include "host/file_system.h"
#include "host/process_launcher.h"
#include "host/qr_image.h"
#include "host/running_processes.h"
#include "host/windows/utf16.h"
#include "host/windows_command_line.h"
#include "windows_folder.h"

namespace quillbox {
namespace {

// Arguments no command line may split, join or turn into a switch.
const std::vector<std::string> kHostileArguments = {
    "a",     "-tzip",  "",       "a b",   "C:\\My Files\\", "C:\\My Files\\*",
    "a\"b",  "a\\\"b", "\\\\\"", "\" -x", "tab\there",      "写真 フォルダ\\会議.zip",
    "@list", "  ",     "\"\"",   "a\\\\",
};

std::vector<std::string> ReadBack(const std::string& commandLine) {
  int count = 0;
  LPWSTR* parts = CommandLineToArgvW(ToUtf16OrThrow(commandLine).c_str(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(ToUtf8(parts[i]));
  LocalFree(parts);
  return arguments;
}

TEST(WindowsCommandLine, CommandLineToArgvWReadsBackEveryArgument) {
  EXPECT_EQ(ReadBack(BuildWindowsCommandLine("C:\\Quillbox\\7z.exe", kHostileArguments)),
            kHostileArguments);
  for (const std::string& argument : kHostileArguments) {
    EXPECT_EQ(ReadBack(BuildWindowsCommandLine("x.exe", {argument})),
              std::vector<std::string>{argument})
        << argument;
  }
}

std::vector<std::string> SplitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end = text.find('\0'); end != std::string::npos; end = text.find('\0', start)) {
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

const std::string kEcho = ExecutableDir() + "quillbox_echo_arguments.exe";

TEST(WindowsRunProcess, TheChildGetsExactlyTheArgumentsAndItsExitCodeComesBack) {
  const test::WindowsFolder folder;
  const std::string report = folder / "レポート.bin";
  std::vector<std::string> arguments = {report};
  arguments.insert(arguments.end(), kHostileArguments.begin(), kHostileArguments.end());
  const int status = RunProcess(kEcho, arguments);
  EXPECT_EQ(status, 7);
  EXPECT_FALSE(ProcessWasKilled(status));
  EXPECT_EQ(SplitAtNul(test::ReadTestFile(report)), kHostileArguments);
}

TEST(WindowsRunProcess, AMissingProgramIsAnError) {
  const test::WindowsFolder folder;
  EXPECT_THROW(RunProcess(folder / "7z.exe", {"a"}), std::system_error);
}

TEST(WindowsRunningProcesses, StopAllEndsARunningChild) {
  const test::WindowsFolder folder;
  const std::string started = folder / "started";
  RunningProcesses running;
  auto status = std::async(std::launch::async, [&] {
    return RunProcess(kEcho, {started, "--wait"}, &running);
  });
  for (int i = 0; i < 1000 && !PathExists(started); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(PathExists(started));
  running.StopAll();
  ASSERT_EQ(status.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(ProcessWasKilled(status.get()));
}

TEST(WindowsRunningProcesses, AChildStartedAfterStopAllIsKilledAtOnce) {
  const test::WindowsFolder folder;
  RunningProcesses running;
  running.StopAll();
  EXPECT_TRUE(ProcessWasKilled(RunProcess(kEcho, {folder / "started", "--wait"}, &running)));
}

TEST(WindowsQrImage, QrencodeBesideTheProgramWritesAPng) {
  // The encoder gets "-o", the picture's path and the text through one quoted command line.
  // Known limit: qrencode.exe reads its arguments in the ANSI code page, so a program folder
  // whose name that code page cannot hold (Japanese under a Western locale) gets no picture.
  const test::WindowsFolder folder;
  const std::string programDir = folder / "Program Files\\";
  ASSERT_TRUE(CreateDirectoryW(test::Wide(programDir).c_str(), nullptr));
  ASSERT_TRUE(CopyFileW(test::Wide(ExecutableDir() + "qrencode.exe").c_str(),
                        test::Wide(programDir + "qrencode.exe").c_str(), TRUE));
  EXPECT_TRUE(MakeQRCodeFile(programDir, "http://192.168.1.10:8080"));
  EXPECT_TRUE(PathExists(QRFilePath(programDir)));
}

}  // namespace
}  // namespace quillbox
