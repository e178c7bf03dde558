/*
 * Registers program window classes with shared defaults, and treats a class that is already
 * registered as success.
 */
#include "win32/window_class.h"

#include "win32/win32_error.h"

namespace quillbox::win32 {

void RegisterWindowClass(WNDCLASSEXW windowClass, const char* what) {
  windowClass.cbSize = sizeof windowClass;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  if (RegisterClassExW(&windowClass) != 0) return;
  // The error is read at once, before building the message can overwrite it.
  const DWORD error = GetLastError();
  if (error != ERROR_CLASS_ALREADY_EXISTS) {
    throw Win32Error(std::string("register the ") + what + " window class", error);
  }
}

}  // namespace quillbox::win32
