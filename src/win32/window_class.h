#pragma once

#include <windows.h>

#include <exception>
#include <memory>

#include "desktop/main_window_view.h"
#include "win32/message_box.h"

namespace quillbox::win32 {

// Registers one of the program's window classes: windowClass with its size, this module and the
// arrow cursor filled in. Registering it again is harmless; a failure throws Win32Error.
void RegisterWindowClass(WNDCLASSEXW windowClass, const char* what);

// The state of a window of one of the program's control classes, owned by the window: made from
// the Parameter handed to CreateWindowExW when the window is created, deleted with it. Call it
// first in the window procedure; null before creation and from destruction on.
template <typename State, typename Parameter>
State* TrackWindowState(HWND window, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    auto state = std::make_unique<State>(*static_cast<const Parameter*>(create->lpCreateParams));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state.release()));
  }
  auto* state = reinterpret_cast<State*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY && state != nullptr) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    delete state;
    return nullptr;
  }
  return state;
}

// The window procedure of a form (TForm1, TForm2): the form is handed to CreateWindowExW, learns
// its handle at WM_NCCREATE and gets every later message in HandleMessage. A handler's failure
// is shown in an error box, as a window toolkit reports an error that leaves a handler: no
// exception may cross the system's frames.
template <typename Form>
LRESULT CALLBACK FormWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->hwnd_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  try {
    return form->HandleMessage(message, wParam, lParam);
  } catch (const std::exception& error) {
    ShowMessageBox(window, desktop::MessageIcon::Error, error.what());
    return 0;
  }
}

}  // namespace quillbox::win32
