// The activity log list: lines in order, the newest in view, nothing selected, and the
// horizontal extent that only grows (the widest line + 20, kept when the list is cleared).
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>

#include "win32/win32_handles.h"
#include "window_test_support.h"

namespace quillbox {
namespace {

using desktop::ControlId;

class Win32ActivityLog : public ::testing::Test {
 protected:
  void SetUp() override {
    program_.WriteConfig(program_.MakeFolder("send"), program_.MakeFolder("receive"));
    window_.emplace(program_);
    list_ = window_->Control(ControlId::ListBox1);
  }
  // The width of text in the list's own font, measured here independently of the window.
  int Measured(const std::wstring& text) const {
    HDC dc = GetDC(list_);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list_, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(list_, dc);
    return size.cx;
  }
  int Extent() const { return static_cast<int>(SendMessageW(list_, LB_GETHORIZONTALEXTENT, 0, 0)); }

  test::ProgramFolder program_;
  test::MessageBoxWatcher boxes_;
  std::optional<test::WindowUnderTest> window_;
  HWND list_ = nullptr;
};

TEST_F(Win32ActivityLog, ExtentGrowsToTheWidestLinePlus20AndNeverShrinks) {
  auto& logic = (*window_)->Logic();
  const std::string wide = "2026/12/16 04:51  127.0.0.1 DownLoad: " + std::string(60, 'W') +
                           "\\写真\\とても長い名前.jpg";
  logic.AddToListBox("short");
  EXPECT_EQ(Extent(), Measured(L"short") + 20);
  logic.AddToListBox(wide);
  const int widest = Measured(test::Wide(wide)) + 20;
  EXPECT_GT(widest, 516);  // wider than the list: it scrolls
  EXPECT_EQ(Extent(), widest);
  logic.AddToListBox("a");
  EXPECT_EQ(Extent(), widest);
  EXPECT_EQ(logic.LogExtent(), widest);

  SendMessageW(window_->Control(ControlId::Button1), BM_CLICK, 0, 0);  // リスト初期化
  EXPECT_EQ(test::ListCount(list_), 0);
  EXPECT_EQ(Extent(), widest);
  logic.AddToListBox("after the clear");
  EXPECT_EQ(Extent(), widest);
  EXPECT_EQ(test::ListLine(list_, 0), "after the clear");
}

TEST_F(Win32ActivityLog, LinesFromAnotherThreadArriveInOrderWithTheNewestInView) {
  auto log = (*window_)->Logic().ActivityLog();
  constexpr int kLines = 300;
  std::thread poster([log] {
    for (int i = 0; i < kLines; ++i) log->Post("line " + std::to_string(i));
  });
  poster.join();
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return test::ListCount(list_) == kLines; }))
      << test::ListCount(list_);
  for (int i = 0; i < kLines; ++i) ASSERT_EQ(test::ListLine(list_, i), "line " + std::to_string(i));
  EXPECT_EQ(SendMessageW(list_, LB_GETTOPINDEX, 0, 0), test::NewestLineTopIndex(list_));
  EXPECT_GT(test::NewestLineTopIndex(list_), kLines - 20);
  EXPECT_EQ(SendMessageW(list_, LB_GETCURSEL, 0, 0), LB_ERR);

  // At most one wake-up queued: the lines came in few drains, not one message each.
  MSG message;
  EXPECT_FALSE(PeekMessageW(&message, (*window_)->Handle(), WM_APP + 1, WM_APP + 1, PM_NOREMOVE));
}

}  // namespace
}  // namespace quillbox
