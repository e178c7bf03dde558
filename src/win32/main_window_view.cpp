// TForm1 as the logic's view: what MainWindowLogic asks of the window, in Win32 calls.
#include <stdexcept>

#include "host/windows/utf16.h"
#include "win32/display_text.h"
#include "win32/folder_chooser.h"
#include "win32/main_window.h"
#include "win32/message_box.h"
#include "win32/panel_window.h"
#include "win32/picture_window.h"
#include "win32/window_ids.h"

namespace quillbox::win32 {

using desktop::ControlId;
using desktop::FolderField;

HWND TForm1::EditOf(FolderField field) const {
  // Any field other than Send maps to Edit3.
  return Control(field == FolderField::Send ? ControlId::Edit1 : ControlId::Edit3);
}

std::string TForm1::TextOf(HWND control) const {
  const int length = GetWindowTextLengthW(control);
  // The extra character holds the terminator that GetWindowTextW writes; afterwards the string is
  // cut to the count actually copied.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), length + 1)));
  return ToUtf8(text);
}

void TForm1::SetTextOf(HWND control, const std::string& text) {
  // The text is converted before the control is touched, so a string that fails to convert leaves
  // the old text in place.
  SetWindowTextW(control, ToUtf16OrThrow(text).c_str());
}

void TForm1::RemoveMaximiseBox() {
  const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  SetWindowLongPtrW(hwnd_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MAXIMIZEBOX));
  // The frame is drawn again without the box.
  SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::ShowIndicator(const desktop::Indicator& indicator) {
  HWND panel = Control(ControlId::Panel3);
  // The panel repaints on both calls, because SetPanelBackground and the panel's WM_SETTEXT
  // handler each invalidate it.
  SetPanelBackground(panel, indicator.background);
  SetTextOf(panel, std::string(indicator.text));
}

std::string TForm1::FolderText(FolderField field) const {
  return TextOf(EditOf(field));
}

void TForm1::SetFolderText(FolderField field, const std::string& text) {
  // The edit's own EN_CHANGE is not relied on (it is not sent when the text stays the same):
  // the logic hears of every setting exactly once.
  settingFolderText_ = true;
  try {
    SetTextOf(EditOf(field), text);
  } catch (...) {
    // If setting the text throws, the flag is cleared before rethrowing, so later typing is still
    // reported.
    settingFolderText_ = false;
    throw;
  }
  settingFolderText_ = false;
  // This runs after the flag is cleared, once per call, whether or not the text changed.
  logic_->FoldersEdited();
}

void TForm1::SetFolderColour(FolderField field, desktop::Rgb colour) {
  HWND edit = EditOf(field);
  // The index is found the same way OnControlColour finds it, from the id; invalidating makes the
  // edit ask for its colours again.
  backgrounds_[static_cast<size_t>(GetDlgCtrlID(edit) - kFirstControlId)] = colour;
  InvalidateRect(edit, nullptr, TRUE);
}

std::string TForm1::ShareAddress() const {
  return TextOf(Control(ControlId::Edit2));
}

void TForm1::SetShareAddress(const std::string& text) {
  SetTextOf(Control(ControlId::Edit2), text);
}

void TForm1::ShowQRImage(const std::string& pngPath) {
  // The file is fully decoded before SetPicture, so a failed decode throws and leaves the current
  // image shown.
  SetPicture(Control(ControlId::Image1), DecodePictureFile(ToUtf16OrThrow(pngPath)));
}

void TForm1::ShowMessage(desktop::MessageIcon icon, const std::string& text) {
  ShowMessageBox(hwnd_, icon, text);
}

std::string TForm1::ChooseFolder(const std::string& title) {
  return ChooseFolderDialog(hwnd_, title);
}

void TForm1::AppendLogLine(const std::string& line) {
  const std::wstring text = DisplayText(line);
  // LB_ADDSTRING returns either the new item's index or an error code.
  const LRESULT added = SendMessageW(Control(ControlId::ListBox1), LB_ADDSTRING, 0,
                                     reinterpret_cast<LPARAM>(text.c_str()));
  if (added == LB_ERR || added == LB_ERRSPACE) throw std::runtime_error("the list is full");
}

int TForm1::LogLineWidth(const std::string& line) {
  HWND list = Control(ControlId::ListBox1);
  const std::wstring text = DisplayText(line);
  WindowDC dc(list);
  // The list's own font is selected, so the width matches how the list draws the line and is
  // suitable for SetLogExtent.
  dc.UseFont(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc.Get(), text.c_str(), static_cast<int>(text.size()), &size);
  return size.cx;
}

void TForm1::SetLogExtent(int width) {
  // With WS_HSCROLL, the list shows its horizontal scroll bar once this extent is wider than the
  // list.
  SendMessageW(Control(ControlId::ListBox1), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0);
}

void TForm1::ShowLastLogLineAtTop() {
  HWND list = Control(ControlId::ListBox1);
  const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
  // With 5 lines, for example, the top index becomes 4, the last line; an empty list skips this
  // step. The -1 then clears any selection.
  if (count > 0) SendMessageW(list, LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
  SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void TForm1::ClearLog() {
  SendMessageW(Control(ControlId::ListBox1), LB_RESETCONTENT, 0, 0);
}

void TForm1::PostActivityLogDrain() {
  // Posting rather than sending queues the drain on the window's own thread, where HandleMessage
  // runs DrainActivityLog.
  PostMessageW(hwnd_, kDrainActivityLogMessage, 0, 0);
}

void TForm1::QuitEventLoop() {
  // GetMessageW then returns 0, and RunMessageLoop returns this 0.
  PostQuitMessage(0);
}

}  // namespace quillbox::win32
