// The main window as created: its frame, every control's place, styles, tab stops, texts and
// fonts, read back through the Win32 API.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "controls_sizes.h"
#include "desktop/controls_table.h"
#include "host/windows/utf16.h"
#include "win32/window_ids.h"
#include "window_test_support.h"

namespace quillbox {
namespace {

using desktop::ControlId;
using desktop::kMainWindowControls;

// Members are built in declaration order: the folder without a config.ini, then the watcher, then
// the window. The watcher therefore exists before the start-up box appears. Teardown runs in
// reverse, window first.
class Win32MainWindowLayout : public ::testing::Test {
 protected:
  test::ProgramFolder program_;
  test::MessageBoxWatcher boxes_;  // no config.ini: the start-up check's box is answered
  test::WindowUnderTest window_{program_};
};

// GetWindowRect gives screen coordinates. MapWindowPoints with a count of 2 converts both corners
// into the parent's client coordinates. For example, a screen left of 500 over a parent whose
// client origin is at 400 yields x 100, and width and height come from the corner differences.
desktop::Rect RectInParent(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return desktop::Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The client size and every control's rectangle are checked against the shared layout function at
// the window's own dpi, so these checks hold on any display.
TEST_F(Win32MainWindowLayout, ClientAreaAndEveryControlsRectangle) {
  const int dpi = window_->Dpi();
  RECT client;
  GetClientRect(window_->Handle(), &client);
  EXPECT_EQ(client.right, desktop::ScaleToDpi(710, dpi));
  EXPECT_EQ(client.bottom, desktop::ScaleToDpi(243, dpi));

  // Indexed by the ControlId cast to size_t, so the layout's result is in ControlId order.
  const auto expected = desktop::LayOutMainWindow(client.right, client.bottom, dpi);
  for (const auto& spec : kMainWindowControls) {
    HWND control = window_.Control(spec.id);
    ASSERT_NE(control, nullptr) << spec.name;
    // ControlId::Window as a parent means the main window itself rather than another control.
    const HWND parent =
        spec.parent == ControlId::Window ? window_->Handle() : window_.Control(spec.parent);
    EXPECT_EQ(GetParent(control), parent) << spec.name;
    EXPECT_EQ(GetDlgCtrlID(control), win32::ControlWindowId(spec.id)) << spec.name;
    EXPECT_EQ(win32::ControlName(control), spec.name);
    EXPECT_EQ(RectInParent(control), expected[static_cast<size_t>(spec.id)]) << spec.name;
  }

  // Skipping ends only the checks below; the scaled comparisons above have already run.
  if (dpi != 96) GTEST_SKIP() << "the sizes below are at 96 dpi; this display has " << dpi;
  for (const auto& size : test::kControlSizesAt96Dpi) {
    const desktop::Rect rect = RectInParent(window_.Control(size.id));
    EXPECT_EQ(rect.width, size.width) << desktop::Spec(size.id).name;
    EXPECT_EQ(rect.height, size.height) << desktop::Spec(size.id).name;
  }
  // The layout: address row on top, status line at the bottom, QR left, buttons right.
  EXPECT_EQ(RectInParent(window_.Control(ControlId::Panel1)).top, 220);
  // These absolute pixel positions hold at 96 dpi only, which the skip above guarantees.
  EXPECT_EQ(RectInParent(window_.Control(ControlId::ListBox1)).left, 112);
  EXPECT_EQ(RectInParent(window_.Control(ControlId::Panel6)).left, 628);
}

// Reads the frame straight from the window and class longs, before anything shows the window.
TEST_F(Win32MainWindowLayout, FrameStylesCaptionAndIcon) {
  HWND window = window_->Handle();
  const auto style = GetWindowLongPtrW(window, GWL_STYLE);
  const auto exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);  // removed by FormCreate
  EXPECT_FALSE(style & WS_THICKFRAME);   // the size can't be changed
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_FALSE(IsWindowVisible(window));  // shown only when the splash has gone
  EXPECT_EQ(test::WindowText(window), L"Quillbox");
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICON), 0);
  EXPECT_NE(GetClassLongPtrW(window, GCLP_HICONSM), 0);

  // Centred on the work area of its monitor.
  RECT frame;
  GetWindowRect(window, &frame);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // Compares sums instead of centres to avoid halving. A tolerance of 1 allows for an odd
  // leftover. For example, a work area from 0 to 1920 sums to 1920, and a frame from 600 to 1320
  // also sums to 1920.
  EXPECT_LE(std::abs((frame.left + frame.right) - (monitor.rcWork.left + monitor.rcWork.right)), 1);
  EXPECT_LE(std::abs((frame.top + frame.bottom) - (monitor.rcWork.top + monitor.rcWork.bottom)), 1);
}

// Exactly three controls carry WS_TABSTOP. GetNextDlgTabItem then follows them in z-order, and the
// cycle must close back at the list.
TEST_F(Win32MainWindowLayout, TabGoesFromTheListToTheExitButtonToTheClearButton) {
  for (const auto& spec : kMainWindowControls) {
    const bool tabStop = (GetWindowLongPtrW(window_.Control(spec.id), GWL_STYLE) & WS_TABSTOP) != 0;
    const bool wanted = spec.id == ControlId::ListBox1 || spec.id == ControlId::Button2 ||
                        spec.id == ControlId::Button1;
    EXPECT_EQ(tabStop, wanted) << spec.name;
  }
  HWND window = window_->Handle();
  HWND list = window_.Control(ControlId::ListBox1);
  // FALSE asks for the next item, not the previous one.
  HWND next = GetNextDlgTabItem(window, list, FALSE);
  EXPECT_EQ(next, window_.Control(ControlId::Button2));
  next = GetNextDlgTabItem(window, next, FALSE);
  EXPECT_EQ(next, window_.Control(ControlId::Button1));
  EXPECT_EQ(GetNextDlgTabItem(window, next, FALSE), list);
}

// Each control's UTF-16 text is converted to UTF-8 and must match byte for byte, empty texts
// included.
TEST_F(Win32MainWindowLayout, TextsAreExactlyTheTablesUtf8) {
  const struct {
    ControlId id;
    const char* text;
  } texts[] = {
      {ControlId::Panel1,
       "共有先端末のブラウザに共有アドレスを入力または、ＱＲコードを読み取り < QBX：Quillbox "
       ">に接続"},
      {ControlId::Panel5, "共有アドレス"},
      {ControlId::Panel3, "停止中"},  // "実行中" is replaced during creation
      {ControlId::Button3, "送信フォルダ"},
      {ControlId::Panel11, "QBX→端末"},
      {ControlId::Button4, "受信フォルダ"},
      {ControlId::Panel12, "QBX←端末"},
      {ControlId::Panel8, "共有アドレスQR"},
      {ControlId::Button2, "終了"},
      {ControlId::Button1, "リスト初期化"},
      {ControlId::Edit1, ""},
      {ControlId::Edit2, ""},
      {ControlId::Edit3, ""},
      {ControlId::Panel2, ""},
      {ControlId::Panel4, ""},
  };
  for (const auto& [id, text] : texts) {
    EXPECT_EQ(test::WindowTextUtf8(window_.Control(id)), text) << desktop::Spec(id).name;
  }
}

// In the table, a null face, a height of 0 and a charSet of 0 mean "the interface font's value",
// and a weight of -1 means the weight is not checked.
TEST_F(Win32MainWindowLayout, FontsByRole) {
  const int dpi = window_->Dpi();
  const struct {
    ControlId id;
    const wchar_t* face;  // nullptr: the interface font's
    int height;           // 0: the interface font's
    LONG weight;
    BYTE charSet;
  } fonts[] = {
      {ControlId::Panel5, L"ＭＳ 明朝", 13, FW_NORMAL, SHIFTJIS_CHARSET},
      {ControlId::Panel11, L"ＭＳ 明朝", 13, FW_NORMAL, SHIFTJIS_CHARSET},
      {ControlId::Panel12, L"ＭＳ 明朝", 13, FW_NORMAL, SHIFTJIS_CHARSET},
      {ControlId::Edit2, L"ＭＳ 明朝", 15, FW_BOLD, SHIFTJIS_CHARSET},
      {ControlId::Panel3, nullptr, 13, -1, SHIFTJIS_CHARSET},
      {ControlId::Edit1, nullptr, 0, -1, 0},
      {ControlId::ListBox1, nullptr, 0, -1, 0},
      {ControlId::Button2, nullptr, 0, -1, 0},
      {ControlId::Panel1, nullptr, 0, -1, 0},
  };
  // The expected face, height and charset for rows that don't name their own.
  const LOGFONTW interfaceFont = win32::InterfaceFont(dpi);
  for (const auto& font : fonts) {
    const auto handle =
        reinterpret_cast<HFONT>(SendMessageW(window_.Control(font.id), WM_GETFONT, 0, 0));
    ASSERT_NE(handle, nullptr) << desktop::Spec(font.id).name;
    LOGFONTW shown{};
    ASSERT_NE(GetObjectW(handle, sizeof shown, &shown), 0);
    const std::string name(desktop::Spec(font.id).name);
    EXPECT_EQ(std::wstring(shown.lfFaceName), font.face ? font.face : interfaceFont.lfFaceName)
        << name;
    // lfHeight is negative for a character height. A 13 row expects -ScaleToDpi(13, dpi), which is
    // -13 at 96 dpi.
    EXPECT_EQ(shown.lfHeight,
              font.height ? -desktop::ScaleToDpi(font.height, dpi) : interfaceFont.lfHeight)
        << name;
    if (font.weight >= 0) {
      EXPECT_EQ(shown.lfWeight, font.weight) << name;
    }
    EXPECT_EQ(shown.lfCharSet, font.charSet ? font.charSet : interfaceFont.lfCharSet) << name;
    // Only the rows that name a face are also required to be fixed-pitch and of the modern family.
    if (font.face != nullptr) {
      EXPECT_EQ(shown.lfPitchAndFamily, FIXED_PITCH | FF_MODERN) << name;
    }
  }
}

}  // namespace
}  // namespace quillbox
