// The start-up sequence's windows: the splash shows at once, on top, without a taskbar button,
// with its picture; the main window's first show is swallowed; after 2000 ms the timer shows the
// main window once and hides the splash.
#include <gtest/gtest.h>
#include <windows.h>

#include "win32/picture_window.h"
#include "win32/splash_window.h"
#include "window_test_support.h"

namespace quillbox {
namespace {

TEST(Win32Splash, ShowsForTwoSecondsThenTheMainWindowShowsOnce) {
  test::ProgramFolder program;
  program.WriteConfig(program.MakeFolder("send"), program.MakeFolder("receive"));
  test::MessageBoxWatcher boxes;
  test::WindowUnderTest window(program);
  auto splash = win32::TForm2::Create(*window);
  HWND splashWindow = splash->Handle();

  EXPECT_TRUE(IsWindowVisible(splashWindow));
  const auto style = GetWindowLongPtrW(splashWindow, GWL_STYLE);
  const auto exStyle = GetWindowLongPtrW(splashWindow, GWL_EXSTYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME));
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);  // the taskbar button is the main window's
  const int dpi = static_cast<int>(GetDpiForWindow(splashWindow));
  RECT client;
  GetClientRect(splashWindow, &client);
  EXPECT_EQ(client.right, desktop::ScaleToDpi(292, dpi));
  EXPECT_EQ(client.bottom, desktop::ScaleToDpi(252, dpi));
  RECT image;
  GetClientRect(splash->Image1(), &image);
  EXPECT_EQ(image.right, client.right);
  EXPECT_EQ(image.bottom, client.bottom);
  const SIZE picture = win32::PictureSize(splash->Image1());
  EXPECT_EQ(picture.cx, 1024);
  EXPECT_EQ(picture.cy, 1024);

  window->Show();  // the event loop's first act: swallowed
  EXPECT_FALSE(IsWindowVisible(window->Handle()));
  EXPECT_TRUE(window->Logic().Started());

  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return IsWindowVisible(window->Handle()) != 0; },
                                      std::chrono::seconds(30)));
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
  EXPECT_FALSE(IsWindowVisible(splashWindow));
  EXPECT_TRUE(IsWindow(splashWindow));  // hidden, not destroyed

  // The timer fired once: the main window stays shown, a later show leaves it visible.
  test::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(2500));
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  window->Show();
  EXPECT_TRUE(IsWindowVisible(window->Handle()));
  EXPECT_TRUE(boxes.Seen().empty());
}

}  // namespace
}  // namespace quillbox
