// What a person changes while the window runs: a move to a monitor of another density
// (WM_DPICHANGED), and the folder choosers, which open owned by the window and titled.
#include <gtest/gtest.h>
#include <windows.h>

#include "desktop/controls_table.h"
#include "win32/fonts.h"
#include "win32/window_ids.h"
#include "win32/window_placement.h"
#include "window_test_support.h"

namespace quillbox {
namespace {

using desktop::ControlId;

// The control's rectangle in its parent's client coordinates, as x, y, width and height.
// GetWindowRect gives screen coordinates, and MapWindowPoints with a count of 2 converts both
// corners of the RECT in place.
desktop::Rect RectInParent(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return desktop::Rect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// lfHeight of the control's current font. A negative value is the character height in pixels, so
// -16 means 16 px.
LONG FontHeight(HWND control) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

TEST(Win32Dpi, ANewDensityRelaysTheControlsOutAndMakesTheFontsAgain) {
  test::ProgramFolder program;
  test::MessageBoxWatcher boxes;
  test::WindowUnderTest window(program);
  // A 200-character line makes the horizontal extent wider than the list, so its scaling can be
  // checked.
  window->Logic().AddToListBox(std::string(200, 'w'));
  HWND list = window.Control(ControlId::ListBox1);
  const auto extentAt96 = SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0);
  constexpr int kDpi = 120;  // 125 %: the window still fits Wine's 1024-pixel screen
  // The suggested rectangle that WM_DPICHANGED carries in lParam. The window must take its
  // position and size.
  const RECT suggested = win32::CentredWindowRect(window->Handle(), desktop::kMainWindowWidth,
                                                  desktop::kMainWindowHeight, kDpi);
  SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(kDpi, kDpi),
               reinterpret_cast<LPARAM>(&suggested));

  EXPECT_EQ(window->Dpi(), kDpi);
  RECT frame;
  GetWindowRect(window->Handle(), &frame);
  EXPECT_EQ(frame.left, suggested.left);
  EXPECT_EQ(frame.right - frame.left, suggested.right - suggested.left);
  // The expected rectangles come from the same layout function at the new density. The check is
  // that every control was moved to them, not to a position computed by hand.
  const auto expected = desktop::LayOutMainWindow(desktop::ScaleToDpi(710, kDpi),
                                                  desktop::ScaleToDpi(243, kDpi), kDpi);
  for (const auto& spec : desktop::kMainWindowControls) {
    EXPECT_EQ(RectInParent(window.Control(spec.id)), expected[static_cast<size_t>(spec.id)])
        << spec.name;
  }
  EXPECT_EQ(expected[static_cast<size_t>(ControlId::Panel1)].height, 29);  // 23 × 1.25
  EXPECT_EQ(FontHeight(window.Control(ControlId::Panel5)), -16);           // font A: 13 px × 1.25
  EXPECT_EQ(FontHeight(window.Control(ControlId::Edit2)), -19);            // font B: 15 px × 1.25
  EXPECT_EQ(FontHeight(window.Control(ControlId::Panel3)), -16);           // font C
  // Button2 must use the interface font for the new density.
  EXPECT_EQ(FontHeight(window.Control(ControlId::Button2)), win32::InterfaceFont(kDpi).lfHeight);
  // The log's scroll extent grows with its font.
  EXPECT_EQ(SendMessageW(list, LB_GETHORIZONTALEXTENT, 0, 0), (extentAt96 * kDpi + 48) / 96);
}

TEST(Win32FolderChooser, OpensOwnedAndTitledAndACancelChangesNothing) {
  test::ProgramFolder program;
  const std::string send = program.MakeFolder("send");
  const std::string receive = program.MakeFolder("receive");
  program.WriteConfig(send, receive);
  std::optional<test::WindowUnderTest> window;
  {
    // A watcher scoped to construction: with a valid configuration, the window must open without
    // any message box.
    test::MessageBoxWatcher none;
    window.emplace(program);
    ASSERT_TRUE(none.Seen().empty());
  }
  const struct {
    ControlId button;
    ControlId edit;
    const char* title;
  } choosers[] = {
      {ControlId::Button3, ControlId::Edit1, "送信用フォルダを選択してください"},
      {ControlId::Button4, ControlId::Edit3, "受信用フォルダを選択してください"},
  };
  for (const auto& chooser : choosers) {
    SCOPED_TRACE(chooser.title);
    const std::string before = test::WindowTextUtf8(window->Control(chooser.edit));
    // This watcher answers each dialog it sees with IDCANCEL, so the chooser closes as if
    // cancelled.
    test::MessageBoxWatcher dialogs(IDCANCEL);
    SendMessageW(window->Control(chooser.button), BM_CLICK, 0, 0);  // returns once it has closed
    const auto seen = dialogs.Seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, chooser.title);
    // The chooser is owned by the main window, identified by its window class.
    EXPECT_EQ(seen[0].ownerClass, win32::kMainWindowClass);
    // Cancelling leaves the folder text as it was.
    EXPECT_EQ(test::WindowTextUtf8(window->Control(chooser.edit)), before);
  }
  ASSERT_NE((*window)->Logic().ServerThread(), nullptr);  // nothing restarted or stopped
}

}  // namespace
}  // namespace quillbox
