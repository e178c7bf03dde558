/*
 * Finds and reads another process's windows from outside. Top-level windows are collected with
 * EnumWindows and filtered by process id, and controls are found with EnumChildWindows by control
 * id. Waits poll through WaitUntil. Text and list lines are read with SendMessageTimeoutW, so a
 * hung program cannot stall the test. Buttons are pressed by posting messages, so a modal window
 * they open does not block the probe.
 */
#include "win32_app/window_probe.h"

#include "host/windows/utf16.h"

namespace quillbox::test {

namespace {

// Bound on each cross-process send; when it passes, the read fails instead of hanging.
constexpr UINT kSendTimeoutMs = 5000;

struct WindowSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  // TRUE is returned in every case, so all of the process's windows are collected, not just the
  // first.
  if (owner == search->processId) search->found.push_back(window);
  return TRUE;
}

struct IdSearch {
  int id;
  HWND found;
};

BOOL CALLBACK FindId(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<IdSearch*>(parameter);
  if (GetDlgCtrlID(window) != search->id) return TRUE;
  search->found = window;
  // FALSE stops the search at the first match; EnumChildWindows reaches descendants at every
  // depth.
  return FALSE;
}

LRESULT SendBounded(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, kSendTimeoutMs,
                           &result)) {
    // -1 stands for a timeout or failure; callers treat it as no text, or stop reading.
    return -1;
  }
  return static_cast<LRESULT>(result);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // The condition is tested before the clock, so even a zero limit tests it once.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    Sleep(50);
  }
}

std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
  WindowSearch search{processId, {}};
  EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND FindWindowOfClass(DWORD processId, const std::wstring& windowClass) {
  for (HWND window : TopLevelWindowsOf(processId)) {
    if (ClassNameOf(window) == windowClass) return window;
  }
  return nullptr;
}

HWND WaitForVisibleWindow(DWORD processId, const std::wstring& windowClass,
                          std::chrono::milliseconds limit) {
  HWND found = nullptr;
  // The wait's result is not needed: found stays nullptr when nothing showed within limit.
  WaitUntil(
      [&] {
        for (HWND window : TopLevelWindowsOf(processId)) {
          if (IsWindowVisible(window) && ClassNameOf(window) == windowClass) {
            found = window;
            return true;
          }
        }
        return false;
      },
      limit);
  return found;
}

HWND DescendantWithId(HWND ancestor, int id) {
  IdSearch search{id, nullptr};
  EnumChildWindows(ancestor, &FindId, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::wstring ClassNameOf(HWND window) {
  wchar_t name[256] = L"";
  const int length = GetClassNameW(window, name, 256);
  // A failed GetClassNameW returns 0, which gives an empty name.
  return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

std::wstring TextOf(HWND window) {
  const LRESULT length = SendBounded(window, WM_GETTEXTLENGTH, 0, 0);
  if (length <= 0) return {};
  // One extra place for the NUL that WM_GETTEXT writes; the string is then cut to the copied count
  // (length 5: buffer 6, got 5, text 5).
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const LRESULT got =
      SendBounded(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(got > 0 ? static_cast<size_t>(got) : 0);
  return text;
}

std::vector<std::wstring> ListBoxLines(HWND listBox) {
  std::vector<std::wstring> lines;
  const LRESULT count = SendBounded(listBox, LB_GETCOUNT, 0, 0);
  for (LRESULT index = 0; index < count; ++index) {
    const LRESULT length = SendBounded(listBox, LB_GETTEXTLEN, index, 0);
    // LB_ERR, or -1 from a failed send, stops reading; the lines read so far are returned.
    if (length < 0) break;
    std::wstring line(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT got =
        SendBounded(listBox, LB_GETTEXT, index, reinterpret_cast<LPARAM>(line.data()));
    line.resize(got > 0 ? static_cast<size_t>(got) : 0);
    lines.push_back(line);
  }
  return lines;
}

void Click(HWND button) {
  PostMessageW(button, BM_CLICK, 0, 0);
}

std::wstring MessageBoxText(HWND box) {
  return TextOf(GetDlgItem(box, 0xFFFF));
}

void PressOk(HWND box) {
  // The same WM_COMMAND that clicking OK sends: the IDOK id, BN_CLICKED and the button's handle.
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
}

RECT ClientRectOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

RECT RectInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // The two corners are mapped from screen to parent client coordinates as two POINTs.
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::string Utf8(const std::wstring& text) {
  return ToUtf8(text);
}

}  // namespace quillbox::test
