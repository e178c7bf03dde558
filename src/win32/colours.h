#pragma once

#include <windows.h>

#include <map>

#include "desktop/look.h"
#include "win32/win32_handles.h"

namespace quillbox::win32 {

inline COLORREF ToColorRef(desktop::Rgb colour) {
  return RGB(colour.red, colour.green, colour.blue);
}

// Solid brushes by colour, made on first use and kept for the window's lifetime, for the
// WM_CTLCOLOR… answers (which must return a brush that stays valid).
class BrushCache {
 public:
  HBRUSH Get(desktop::Rgb colour);

 private:
  std::map<COLORREF, UniqueBrush> brushes_;
};

}  // namespace quillbox::win32
