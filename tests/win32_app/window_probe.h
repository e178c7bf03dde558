#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillbox::test {

// Looking at another process's windows from outside, through messages the system carries
// between processes. Every wait is bounded and polls.

inline constexpr std::chrono::milliseconds kWindowWait{30000};

// Polls condition every 50 ms until it holds or limit has passed; returns its last answer.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = kWindowWait);

// The top-level windows (owned ones included) of a process.
std::vector<HWND> TopLevelWindowsOf(DWORD processId);
// The first visible top-level window of the process whose class is windowClass, once one
// appears within limit; nullptr otherwise.
HWND WaitForVisibleWindow(DWORD processId, const std::wstring& windowClass,
                          std::chrono::milliseconds limit = kWindowWait);
// The first top-level window of that class, visible or not; nullptr when there is none.
HWND FindWindowOfClass(DWORD processId, const std::wstring& windowClass);

// A descendant with that control id (GetDlgCtrlID), at any depth; nullptr when there is none.
HWND DescendantWithId(HWND ancestor, int id);

std::wstring ClassNameOf(HWND window);
// WM_GETTEXT, which reaches the control's own text (an edit's current contents).
std::wstring TextOf(HWND window);
std::vector<std::wstring> ListBoxLines(HWND listBox);

// Presses a button as a click would (BM_CLICK, posted: the handler may open modal windows).
void Click(HWND button);
// The message box's text (its static control, id 0xFFFF).
std::wstring MessageBoxText(HWND box);
// Presses the message box's OK button.
void PressOk(HWND box);

// The window's client area, and a child's rectangle in its parent's client coordinates.
RECT ClientRectOf(HWND window);
RECT RectInParent(HWND child);

std::string Utf8(const std::wstring& text);

}  // namespace quillbox::test
