#pragma once

#include <windows.h>

#include <cstddef>
#include <string_view>

#include "desktop/controls_table.h"

namespace quillbox::win32 {

// How the windows can be found (tests, accessibility tools): every control of the main window
// has the id kFirstControlId + its index in kMainWindowControls (GetDlgCtrlID), whose row gives
// its name ("Panel1", "Edit2", ...); its window text is the text it shows.
inline constexpr int kFirstControlId = 1000;

inline int ControlWindowId(desktop::ControlId id) {
  return kFirstControlId + static_cast<int>(id);
}

// The name of a main-window control from its id ("" for any other window).
inline std::string_view ControlName(HWND control) {
  const int index = GetDlgCtrlID(control) - kFirstControlId;
  if (index < 0 || static_cast<std::size_t>(index) >= desktop::kControlCount) return {};
  return desktop::kMainWindowControls[static_cast<std::size_t>(index)].name;
}

// Window classes.
inline constexpr wchar_t kMainWindowClass[] = L"QuillboxMainWindow";
inline constexpr wchar_t kSplashWindowClass[] = L"QuillboxSplash";
inline constexpr wchar_t kPanelClass[] = L"QuillboxPanel";
inline constexpr wchar_t kPictureClass[] = L"QuillboxPicture";

// Posted to the main window: drain the activity log hand-off.
inline constexpr UINT kDrainActivityLogMessage = WM_APP + 1;

}  // namespace quillbox::win32
