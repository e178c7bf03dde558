#pragma once

#include <windows.h>

#include "desktop/controls_table.h"
#include "win32/win32_handles.h"

namespace quillbox::win32 {

// The main window's four fonts at one dpi: A ("ＭＳ 明朝" 13 px, fixed pitch, Japanese), B (the
// same 15 px bold), C (the interface face 13 px, Japanese) and the interface font itself
// (the message font of the system's non-client metrics). Made again when the dpi changes.
class WindowFonts {
 public:
  explicit WindowFonts(int dpi);
  HFONT Get(desktop::FontRole role) const;

 private:
  UniqueFont default_;
  UniqueFont a_;
  UniqueFont b_;
  UniqueFont c_;
};

// The interface font (NONCLIENTMETRICSW lfMessageFont) at dpi.
LOGFONTW InterfaceFont(int dpi);

}  // namespace quillbox::win32
