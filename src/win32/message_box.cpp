/*
 * Shows a topmost OK box with the error icon for MessageIcon::Error and the information icon
 * otherwise; both texts are converted by DisplayText.
 */
#include "win32/message_box.h"

#include "desktop/controls_table.h"
#include "win32/display_text.h"

namespace quillbox::win32 {

void ShowMessageBox(HWND owner, desktop::MessageIcon icon, const std::string& text) {
  const UINT iconFlag = icon == desktop::MessageIcon::Error ? MB_ICONERROR : MB_ICONINFORMATION;
  MessageBoxW(owner, DisplayText(text).c_str(), DisplayText(desktop::kWindowCaption).c_str(),
              MB_OK | iconFlag | MB_TOPMOST);
}

}  // namespace quillbox::win32
