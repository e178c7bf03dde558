/*
 * Pumps the thread's messages until WM_QUIT and returns its wParam, or -1 when GetMessageW fails;
 * messages that IsDialogMessageW handles skip translation and dispatch.
 */
#include "win32/event_loop.h"

namespace quillbox::win32 {

int RunMessageLoop(HWND dialogWindow) {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(message.wParam);  // WM_QUIT
    if (got < 0) return -1;
    if (dialogWindow != nullptr && IsDialogMessageW(dialogWindow, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace quillbox::win32
