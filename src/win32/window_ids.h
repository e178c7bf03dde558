#pragma once

#include <windows.h>

#include <cstddef>

#include "desktop/controls_table.h"

namespace quillbox::win32 {

// How the windows can be found (tests, accessibility tools): every control of the main window
// has the id kFirstControlId + its index in kMainWindowControls (GetDlgCtrlID), and its window
// name is the control's name ("Panel1", "Edit2", ...) kept as a window property, since a
// control's window text is its shown text.
inline constexpr int kFirstControlId = 1000;
inline constexpr wchar_t kControlNameProperty[] = L"QuillboxControlName";

inline int ControlWindowId(desktop::ControlId id) {
  return kFirstControlId + static_cast<int>(id);
}

// Window classes.
inline constexpr wchar_t kMainWindowClass[] = L"QuillboxMainWindow";
inline constexpr wchar_t kSplashWindowClass[] = L"QuillboxSplash";
inline constexpr wchar_t kPanelClass[] = L"QuillboxPanel";
inline constexpr wchar_t kPictureClass[] = L"QuillboxPicture";

// Posted to the main window: drain the activity log hand-off.
inline constexpr UINT kDrainActivityLogMessage = WM_APP + 1;

}  // namespace quillbox::win32
