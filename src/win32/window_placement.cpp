/*
 * Computes and applies a centred window position: the 96-dpi client size is scaled to the window's
 * DPI, grown to a window rectangle for its current styles, and centred on its monitor's work area.
 */
#include "win32/window_placement.h"

#include "desktop/controls_table.h"

namespace quillbox::win32 {

RECT CentredWindowRect(HWND window, int clientWidth, int clientHeight, int dpi) {
  RECT frame{0, 0, desktop::ScaleToDpi(clientWidth, dpi), desktop::ScaleToDpi(clientHeight, dpi)};
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
  AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, static_cast<UINT>(dpi));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;

  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  // Halves the spare room: a 600-wide window in a 1920-wide work area at 0 gets left 660; a window
  // larger than the area overhangs both edges equally.
  const int left = work.left + (work.right - work.left - width) / 2;
  const int top = work.top + (work.bottom - work.top - height) / 2;
  return RECT{left, top, left + width, top + height};
}

void CentreWindow(HWND window, int clientWidth, int clientHeight, int dpi) {
  const RECT rect = CentredWindowRect(window, clientWidth, clientHeight, dpi);
  SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace quillbox::win32
