#pragma once

#include <windows.h>

#include <string>

#include "desktop/main_window_view.h"

namespace quillbox::win32 {

// A modal box titled "Quillbox" with one OK button, owned by owner (which may still be hidden,
// as during the main window's creation). Topmost, so it is never hidden behind the main window
// or the splash, which are topmost too. Returns when it has been dismissed.
void ShowMessageBox(HWND owner, desktop::MessageIcon icon, const std::string& text);

}  // namespace quillbox::win32
