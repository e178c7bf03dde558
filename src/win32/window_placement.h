#pragma once

#include <windows.h>

namespace quillbox::win32 {

// The window rectangle that gives window a client area of clientWidth × clientHeight (at 96
// dpi, scaled to dpi) for its present styles, centred on the work area of its monitor.
RECT CentredWindowRect(HWND window, int clientWidth, int clientHeight, int dpi);

// Moves and sizes window to CentredWindowRect, without changing its z-order or activation.
void CentreWindow(HWND window, int clientWidth, int clientHeight, int dpi);

}  // namespace quillbox::win32
