// The main window's frame and its controls, built from kMainWindowControls and placed with
// LayOutMainWindow.
#include <algorithm>

#include "host/windows/utf16.h"
#include "win32/main_window.h"
#include "win32/panel_window.h"
#include "win32/picture_window.h"
#include "win32/resource_ids.h"
#include "win32/win32_error.h"
#include "win32/window_class.h"
#include "win32/window_ids.h"
#include "win32/window_placement.h"

namespace quillbox::win32 {

using desktop::ControlId;
using desktop::ControlKind;
using desktop::ControlSpec;
using desktop::kMainWindowControls;

namespace {

// Fixed single border, system menu, minimise and close boxes; FormCreate removes the maximise
// box (RemoveMaximiseBox), as the window is never resized.
constexpr DWORD kMainWindowStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
// WS_EX_TOPMOST keeps the window above other windows; WS_EX_CONTROLPARENT lets dialog navigation
// go down into the controls of child windows.
constexpr DWORD kMainWindowExStyle = WS_EX_TOPMOST | WS_EX_CONTROLPARENT;

void RegisterMainWindowClass(WNDPROC procedure) {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.lpfnWndProc = procedure;
  // Shared icons (LR_SHARED) belong to the system's icon cache and are never destroyed.
  windowClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QUILLBOX_ICON),
                                                    IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  // The small icon is loaded at the system's small-icon size rather than scaled down from the
  // large one.
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(QUILLBOX_ICON),
                                                      IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  // A system colour brush needs no deleting, and the button face matches the panels' default
  // background.
  windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  windowClass.lpszClassName = kMainWindowClass;
  RegisterWindowClass(windowClass, "main");
}

// A linear scan of the table; only panels that contain other controls get WS_EX_CONTROLPARENT.
bool HasChildren(ControlId id) {
  return std::any_of(kMainWindowControls.begin(), kMainWindowControls.end(),
                     [id](const ControlSpec& spec) { return spec.parent == id; });
}

HWND CreateChild(const wchar_t* windowClass, const std::wstring& text, DWORD style, DWORD exStyle,
                 HWND parent, int controlId) {
  // Controls start at zero size and position, and LayOut places them once all exist. For a child
  // window the menu argument carries the control id that WM_COMMAND and GetDlgCtrlID report.
  HWND control = CreateWindowExW(
      exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)), GetModuleHandleW(nullptr), nullptr);
  if (control == nullptr) throw Win32Error("create a control");
  return control;
}

}  // namespace

void TForm1::CreateMainWindow() {
  // All three classes are registered before any window of them is created.
  RegisterMainWindowClass(&FormWindowProc<TForm1>);
  RegisterPanelClass();
  RegisterPictureClass();
  // Hidden until the splash has shown; sized once its monitor's dpi is known.
  HWND window = CreateWindowExW(kMainWindowExStyle, kMainWindowClass,
                                ToUtf16OrThrow(desktop::kWindowCaption).c_str(), kMainWindowStyle,
                                CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (window == nullptr) throw Win32Error("create the main window");
  window_.Reset(window);
  // The window's dpi is read once the window exists; CentreWindow and the fonts both need it.
  dpi_ = static_cast<int>(GetDpiForWindow(hwnd_));
  CentreWindow(hwnd_, desktop::kMainWindowWidth, desktop::kMainWindowHeight, dpi_);
  fonts_ = std::make_unique<WindowFonts>(dpi_);
}

void TForm1::CreateControls() {
  for (const ControlSpec& spec : kMainWindowControls) {
    const size_t index = static_cast<size_t>(spec.id);
    // A parent must come earlier in the table than its children. Control reads a slot filled on an
    // earlier pass; if the slot is still null, creating a WS_CHILD window with no parent fails and
    // throws.
    HWND parent = spec.parent == ControlId::Window ? hwnd_ : Control(spec.parent);
    const int id = ControlWindowId(spec.id);
    const std::wstring text = ToUtf16OrThrow(spec.text);
    const DWORD tabStop = spec.tabStop ? WS_TABSTOP : 0;
    HWND control = nullptr;
    switch (spec.kind) {
      case ControlKind::Panel:
        control = CreatePanel(parent, id, text.c_str(),
                              PanelLook{spec.innerBevel, spec.background, spec.bevelColour},
                              HasChildren(spec.id));
        break;
      case ControlKind::Edit:
        // ES_AUTOHSCROLL lets a path longer than the edit scroll, instead of stopping at the edge.
        control = CreateChild(L"EDIT", text, ES_LEFT | ES_AUTOHSCROLL | tabStop, WS_EX_CLIENTEDGE,
                              parent, id);
        break;
      case ControlKind::ReadOnlyEdit:
        // A read-only edit can still be focused and selected, so its text can be copied.
        control = CreateChild(L"EDIT", text, ES_CENTER | ES_AUTOHSCROLL | ES_READONLY | tabStop,
                              WS_EX_CLIENTEDGE, parent, id);
        break;
      case ControlKind::Button:
        control = CreateChild(L"BUTTON", text, BS_PUSHBUTTON | tabStop, 0, parent, id);
        break;
      case ControlKind::ListBox:
        control = CreateChild(L"LISTBOX", text,
                              WS_VSCROLL | WS_HSCROLL | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY | tabStop,
                              WS_EX_CLIENTEDGE, parent, id);
        break;
      case ControlKind::Picture:
        control = CreatePictureWindow(parent, id, Stretch::Crisp);
        break;
    }
    controls_[index] = control;
    // backgrounds_ is indexed like controls_, by ControlId; an empty entry leaves the control to
    // the default colouring.
    if (spec.kind != ControlKind::Panel) backgrounds_[index] = spec.background;
  }
}

void TForm1::ApplyFonts() {
  for (const ControlSpec& spec : kMainWindowControls) {
    // Panels get the font as well and keep it in their state for drawing their text; TRUE asks
    // each control to redraw.
    SendMessageW(Control(spec.id), WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->Get(spec.font)),
                 TRUE);
  }
}

void TForm1::LayOut() {
  const auto rects =
      desktop::LayOutMainWindow(desktop::ScaleToDpi(desktop::kMainWindowWidth, dpi_),
                                desktop::ScaleToDpi(desktop::kMainWindowHeight, dpi_), dpi_);
  for (size_t index = 0; index < desktop::kControlCount; ++index) {
    const desktop::Rect& rect = rects[index];
    SetWindowPos(controls_[index], nullptr, rect.left, rect.top, rect.width, rect.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace quillbox::win32
