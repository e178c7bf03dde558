/*
 * Builds the main window in a fixed order and routes its messages to MainWindowLogic. Create makes
 * the frame, controls, fonts and layout before the logic exists, so the logic_ checks drop
 * notifications sent while controls are being built. HandleMessage handles commands, control
 * colours, the log drain, close, destroy and dpi changes, and passes everything else to
 * DefWindowProcW.
 */
#include "win32/main_window.h"

#include <utility>

#include "win32/message_box.h"
#include "win32/window_ids.h"

namespace quillbox::win32 {

using desktop::ControlId;

std::unique_ptr<TForm1> TForm1::Create(desktop::MainWindowSetup setup) {
  std::unique_ptr<TForm1> form(new TForm1());
  form->CreateMainWindow();
  form->CreateControls();
  form->ApplyFonts();
  form->LayOut();
  // The logic takes the form as its view, so every control must exist before the logic is built
  // and FormCreate runs.
  form->logic_ = std::make_unique<desktop::MainWindowLogic>(*form, std::move(setup));
  form->logic_->FormCreate();
  return form;
}

TForm1::~TForm1() {
  window_.Reset();  // WM_DESTROY runs FormDestroy while every control still exists
}

void TForm1::Show() {
  if (logic_->FormShow()) return;  // the first show: stays hidden while the splash shows
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
      // wParam is the control's device context and lParam its handle; panels forward these
      // messages from their children, so controls inside panels arrive here too.
      return OnControlColour(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), message,
                             wParam, lParam);
    case kDrainActivityLogMessage:
      if (logic_) logic_->DrainActivityLog();
      return 0;
    case WM_CLOSE:
      // Returning without DefWindowProcW keeps the window alive; ~TForm1 is the only place it is
      // destroyed.
      QuitEventLoop();  // the close box ends the event loop, as the exit button does
      return 0;
    case WM_DESTROY:
      if (logic_) logic_->FormDestroy();
      return 0;
    case WM_DPICHANGED:
      // LOWORD(wParam) is the new dpi and lParam points to the window rectangle suggested for it.
      OnDpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void TForm1::OnCommand(int controlId, int code) {
  if (!logic_) return;  // controls being created
  const auto is = [controlId](ControlId id) { return controlId == ControlWindowId(id); };
  if (code == BN_CLICKED) {
    if (is(ControlId::Button1)) logic_->Button1Click();
    if (is(ControlId::Button2)) logic_->Button2Click();
    if (is(ControlId::Button3)) logic_->Button3Click();
    if (is(ControlId::Button4)) logic_->Button4Click();
  } else if (code == EN_CHANGE && (is(ControlId::Edit1) || is(ControlId::Edit3))) {
    if (!settingFolderText_) logic_->FoldersEdited();  // typed
  }
}

LRESULT TForm1::OnControlColour(HDC dc, HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  // A control's index is its id minus kFirstControlId, so kFirstControlId + 3 gives index 3. The
  // handle comparison rejects any window whose id falls in range but is not that control.
  const int index = GetDlgCtrlID(control) - kFirstControlId;
  if (index >= 0 && static_cast<size_t>(index) < desktop::kControlCount &&
      controls_[static_cast<size_t>(index)] == control) {
    if (const auto& colour = backgrounds_[static_cast<size_t>(index)]) {
      SetBkColor(dc, ToColorRef(*colour));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      // The returned brush paints the control's background, and SetBkColor gives the text the same
      // background.
      return reinterpret_cast<LRESULT>(brushes_.Get(*colour));
    }
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

void TForm1::OnDpiChanged(int dpi, const RECT& suggested) {
  const int oldDpi = std::exchange(dpi_, dpi);
  // The old fonts go only once every control holds a new one.
  const std::unique_ptr<WindowFonts> old =
      std::exchange(fonts_, std::make_unique<WindowFonts>(dpi_));
  ApplyFonts();
  SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut();
  // The log's horizontal extent was measured at the old dpi, so the logic gets both values to
  // rescale it.
  if (logic_) logic_->RescaleLogExtent(oldDpi, dpi_);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

}  // namespace quillbox::win32
