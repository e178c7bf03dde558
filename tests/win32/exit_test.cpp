// The end: the exit button and the close box end the event loop; destroying the window saves
// config.ini (CRLF, the comment kept); a line handed off after the window has gone is dropped.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "win32/event_loop.h"
#include "window_test_support.h"

namespace quillbox {
namespace {

using desktop::ControlId;

constexpr int kWatchdogExit = 99;

// Runs the real event loop, ended by the window or, failing that, after 20 s by a timer.
int RunLoopBounded(HWND window) {
  const UINT_PTR watchdog = SetTimer(
      nullptr, 0, 20000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(kWatchdogExit); });
  const int exitCode = win32::RunMessageLoop(window);
  KillTimer(nullptr, watchdog);
  return exitCode;
}

class Win32Exit : public ::testing::Test {
 protected:
  void SetUp() override {
    send_ = program_.MakeFolder("send");
    receive_ = program_.MakeFolder("受信");
    program_.WriteConfig(send_, receive_);
    window_.emplace(program_);
  }
  test::ProgramFolder program_;
  std::string send_;
  std::string receive_;
  test::MessageBoxWatcher boxes_;
  std::optional<test::WindowUnderTest> window_;
};

TEST_F(Win32Exit, ExitButtonEndsTheLoopAndDestroyingSavesTheFolders) {
  const std::string chosen = program_.MakeFolder("chosen");
  SetWindowTextW(window_->Control(ControlId::Edit1), test::Wide(chosen).c_str());  // typed
  PostMessageW(window_->Control(ControlId::Button2), BM_CLICK, 0, 0);
  EXPECT_EQ(RunLoopBounded((*window_)->Handle()), 0);
  EXPECT_TRUE(IsWindow((*window_)->Handle()));  // the loop ended; the window is still there

  auto log = (*window_)->Logic().ActivityLog();
  window_.reset();  // FormDestroy
  EXPECT_EQ(test::ReadTestFile(program_.ConfigPath()), test::ConfigText(chosen, receive_));
  EXPECT_TRUE(boxes_.Seen().empty());

  // The server's late line: dropped, no drain reaches a window that has gone.
  log->Post("late line");
  EXPECT_TRUE(log->Drain().empty());
  test::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(100));
}

TEST_F(Win32Exit, CloseBoxEndsTheLoopAsTheExitButtonDoes) {
  PostMessageW((*window_)->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(RunLoopBounded((*window_)->Handle()), 0);
  EXPECT_TRUE(IsWindow((*window_)->Handle()));
  window_.reset();
  EXPECT_EQ(test::ReadTestFile(program_.ConfigPath()), test::ConfigText(send_, receive_));
}

TEST_F(Win32Exit, ALineHandedOffDuringTheExitIsDroppedWithoutACrash) {
  auto log = (*window_)->Logic().ActivityLog();
  log->Post("queued before the end");  // its drain message is still queued when the window goes
  window_.reset();
  test::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(200));
  log->Post("after the end");
  for (const std::string& line : log->Drain()) EXPECT_NE(line, "after the end");
}

}  // namespace
}  // namespace quillbox
