// A normal start with a prepared config.ini: the indicator, the share address, the QR picture,
// the share page as quillbox-serve.exe serves it, and a download's line in the list.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>

#include "desktop/look.h"
#include "win32/panel_window.h"
#include "win32/picture_window.h"
#include "window_test_support.h"
#include "windows/loopback_http.h"

namespace quillbox {
namespace {

using desktop::ControlId;

TEST(Win32Startup, ServesTheSharePageOfQuillboxServeAndLogsADownload) {
  test::ProgramFolder program;
  const std::string send = program.MakeFolder("送信");
  const std::string receive = program.MakeFolder("Receive");
  test::WriteTestFile(send + "\\welcome.txt", "hello\n");
  test::WriteTestFile(send + "\\会議メモ.txt", "memo");
  CreateDirectoryW(test::Wide(send + "\\写真").c_str(), nullptr);
  test::WriteTestFile(send + "\\写真\\spring.jpg", "jpeg");
  program.WriteConfig(send, receive);

  test::MessageBoxWatcher boxes;
  test::WindowUnderTest window(program);
  EXPECT_TRUE(boxes.Seen().empty()) << boxes.Seen().front().text;

  HWND indicator = window.Control(ControlId::Panel3);
  EXPECT_EQ(test::WindowTextUtf8(indicator), "動作中");
  EXPECT_EQ(win32::PanelBackground(indicator), desktop::kLime);
  EXPECT_EQ(test::WindowTextUtf8(window.Control(ControlId::Edit2)), "http://127.0.0.1:8080");
  EXPECT_EQ(test::WindowTextUtf8(window.Control(ControlId::Edit1)), send);
  EXPECT_EQ(test::WindowTextUtf8(window.Control(ControlId::Edit3)), receive);
  const SIZE picture = win32::PictureSize(window.Control(ControlId::Image1));
  EXPECT_GT(picture.cx, 20);  // qrencode's picture of the address
  EXPECT_EQ(picture.cx, picture.cy);
  // Colours: the folders silver after the check passed, the address sky blue, the list silver.
  EXPECT_EQ(test::ControlBackground(window.Control(ControlId::Edit1), WM_CTLCOLOREDIT),
            test::ToColorRef(desktop::kSilver));
  EXPECT_EQ(test::ControlBackground(window.Control(ControlId::Edit3), WM_CTLCOLOREDIT),
            test::ToColorRef(desktop::kSilver));
  EXPECT_EQ(test::ControlBackground(window.Control(ControlId::Edit2), WM_CTLCOLORSTATIC),
            test::ToColorRef(desktop::kSkyBlue));
  EXPECT_EQ(test::ControlBackground(window.Control(ControlId::ListBox1), WM_CTLCOLORLISTBOX),
            test::ToColorRef(desktop::kSilver));

  const auto* server = window->Logic().ServerThread();
  ASSERT_NE(server, nullptr);
  const uint16_t port = server->Port();
  const test::LoopbackReply page = test::LoopbackGet(port, "/");
  EXPECT_NE(page.head.find("text/html; charset=utf-8"), std::string::npos) << page.head;
  EXPECT_NE(page.body.find("会議メモ.txt"), std::string::npos);
  {
    test::ServeExe serve(send, receive);
    EXPECT_EQ(page.body, test::LoopbackGet(serve.Port(), "/").body);
  }
  EXPECT_EQ(test::ListCount(window.Control(ControlId::ListBox1)), 0);  // the page is not logged

  const test::LoopbackReply file = test::LoopbackGet(port, "/download/welcome.txt");
  EXPECT_EQ(file.body, "hello\n");
  HWND list = window.Control(ControlId::ListBox1);
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return test::ListCount(list) >= 1; }));
  // Drained and pumped once more: exactly one line, exactly the download's.
  test::PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(200));
  ASSERT_EQ(test::ListCount(list), 1);
  EXPECT_TRUE(std::regex_match(
      test::ListLine(list, 0),
      std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d  127\.0\.0\.1 DownLoad: welcome\.txt)")))
      << test::ListLine(list, 0);

  // A file with a Japanese name in a folder: its log name has "\" separators.
  test::LoopbackGet(port, "/download/%E5%86%99%E7%9C%9F/spring.jpg");
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return test::ListCount(list) >= 2; }));
  EXPECT_TRUE(test::ListLine(list, 1).ends_with(" DownLoad: 写真\\spring.jpg"))
      << test::ListLine(list, 1);
  EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), test::NewestLineTopIndex(list));
  EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);  // nothing selected
}

TEST(Win32Startup, ATypedSendFolderReachesTheNextRequest) {
  test::ProgramFolder program;
  const std::string send = program.MakeFolder("send");
  const std::string other = program.MakeFolder("other");
  const std::string receive = program.MakeFolder("receive");
  test::WriteTestFile(other + "\\only-in-other.txt", "x");
  program.WriteConfig(send, receive);
  test::MessageBoxWatcher boxes;
  test::WindowUnderTest window(program);
  ASSERT_NE(window->Logic().ServerThread(), nullptr);
  const uint16_t port = window->Logic().ServerThread()->Port();
  EXPECT_EQ(test::LoopbackGet(port, "/").body.find("only-in-other.txt"), std::string::npos);

  // As typing does: the edit's own change notification.
  SetWindowTextW(window.Control(ControlId::Edit1), test::Wide(other).c_str());
  EXPECT_NE(test::LoopbackGet(port, "/").body.find("only-in-other.txt"), std::string::npos);
  EXPECT_EQ(test::ControlBackground(window.Control(ControlId::Edit1), WM_CTLCOLOREDIT),
            test::ToColorRef(desktop::kSilver));  // its colour doesn't change
}

}  // namespace
}  // namespace quillbox
