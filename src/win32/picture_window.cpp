/*
 * Implements a child-window class that shows one Picture stretched over its whole client area.
 * Each window owns a PictureState built from the Stretch given to CreatePictureWindow and kept in
 * GWLP_USERDATA by TrackWindowState from WM_NCCREATE to WM_NCDESTROY. SetPicture moves a picture
 * into that state and invalidates the window, and WM_PAINT blits it with the chosen stretch mode.
 * RegisterPictureClass must run before CreatePictureWindow.
 */
#include "win32/picture_window.h"

#include <memory>
#include <utility>

#include "win32/win32_error.h"
#include "win32/win32_handles.h"
#include "win32/window_class.h"
#include "win32/window_ids.h"

namespace quillbox::win32 {

namespace {

// The picture stays empty, with a null bitmap, until SetPicture moves one in.
struct PictureState {
  explicit PictureState(Stretch how) : stretch(how) {}
  Stretch stretch;
  Picture picture;
};

PictureState* StateOf(HWND window) {
  return reinterpret_cast<PictureState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Paint(HWND window, const PictureState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT rect;
  GetClientRect(window, &rect);
  // With no bitmap the client is filled with the button-face colour, so every pixel is still
  // painted.
  if (!state.picture.bitmap) {
    FillRect(dc, &rect, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    // The bitmap is selected into a compatible memory DC for the blit and deselected when source
    // leaves scope.
    const MemoryDC source(dc, state.picture.bitmap.Get());
    if (state.stretch == Stretch::Smooth) {
      SetStretchBltMode(dc, HALFTONE);
      SetBrushOrgEx(dc, 0, 0, nullptr);  // HALFTONE asks for it
    } else {
      SetStretchBltMode(dc, COLORONCOLOR);
    }
    // The client rect starts at 0,0, so right and bottom are its size; the aspect ratio is not
    // kept: a 73 × 73 picture in a 292 × 252 client is scaled 4 times across and about 3.45 times
    // down.
    StretchBlt(dc, 0, 0, rect.right, rect.bottom, source.Get(), 0, 0, state.picture.width,
               state.picture.height, SRCCOPY);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK PictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PictureState* state = TrackWindowState<PictureState, Stretch>(window, message, lParam);
  switch (message) {
    // Paint covers the whole client either way, so skipping the erase avoids a flash of
    // background.
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      // state is null before WM_NCCREATE and after WM_NCDESTROY; the default procedure then
      // handles the paint.
      if (state != nullptr) {
        Paint(window, *state);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RegisterPictureClass() {
  WNDCLASSEXW windowClass{};
  // Stretched content depends on the whole client size, so any resize repaints all of it.
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = PictureProc;
  windowClass.lpszClassName = kPictureClass;
  RegisterWindowClass(windowClass, "picture");
}

HWND CreatePictureWindow(HWND parent, int controlId, Stretch stretch) {
  // Passing the address of the local stretch works because WM_NCCREATE, where TrackWindowState
  // copies it, is sent before CreateWindowExW returns.
  HWND window = CreateWindowExW(0, kPictureClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                                GetModuleHandleW(nullptr), &stretch);
  if (window == nullptr) throw Win32Error("create a picture control");
  return window;
}

void SetPicture(HWND window, Picture picture) {
  // A window without state keeps nothing; the picture is then freed when this call returns.
  if (PictureState* state = StateOf(window)) {
    state->picture = std::move(picture);
    InvalidateRect(window, nullptr, FALSE);
  }
}

SIZE PictureSize(HWND window) {
  const PictureState* state = StateOf(window);
  if (state == nullptr || !state->picture.bitmap) return SIZE{0, 0};
  return SIZE{state->picture.width, state->picture.height};
}

}  // namespace quillbox::win32
