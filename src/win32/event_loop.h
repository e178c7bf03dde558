#pragma once

#include <windows.h>

namespace quillbox::win32 {

// The user-interface thread's event loop: dispatches messages, with dialog navigation (Tab
// between the tab stops) for dialogWindow's controls, until WM_QUIT. Returns its exit code.
int RunMessageLoop(HWND dialogWindow);

}  // namespace quillbox::win32
