#pragma once

#include <windows.h>

#include <optional>

#include "desktop/controls_table.h"
#include "desktop/look.h"

namespace quillbox::win32 {

// How a panel draws itself: a raised 1-px outer bevel, optionally a sunken inner one inside it,
// its background, and its window text centred in its font (WM_SETFONT). A bevel colour draws
// both edges of every bevel in that colour, as a flat line.
struct PanelLook {
  desktop::InnerBevel innerBevel = desktop::InnerBevel::None;
  std::optional<desktop::Rgb> background;  // none: the system's button face
  std::optional<desktop::Rgb> bevelColour;
};

// Registers the panel window class (kPanelClass) once per process.
void RegisterPanelClass();

// A child panel; the look is copied into the window. Messages its children send their parent
// (WM_COMMAND, WM_CTLCOLOR…) go on to the top-level window, which handles them for every control.
// A panel with children takes part in its parent's dialog navigation (WS_EX_CONTROLPARENT).
HWND CreatePanel(HWND parent, int controlId, const wchar_t* text, const PanelLook& look,
                 bool hasChildren);

void SetPanelBackground(HWND panel, desktop::Rgb colour);
std::optional<desktop::Rgb> PanelBackground(HWND panel);

}  // namespace quillbox::win32
