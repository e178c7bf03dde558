/*
 * Creates and runs the splash form: a topmost popup with no taskbar button, holding one
 * smooth-stretched picture child that fills it. Create registers both window classes and creates
 * the popup; FormWindowProc stores the form and sets hwnd_ during WM_NCCREATE. Create then sizes
 * the popup, loads the picture, starts the one-shot timer and shows it. HandleMessage routes the
 * timer, close and DPI messages; the timer shows the main window and hides the splash, which stays
 * alive until its TForm2 is destroyed.
 */
#include "win32/splash_window.h"


#include "desktop/controls_table.h"
#include "win32/main_window.h"
#include "win32/message_box.h"
#include "win32/picture_window.h"
#include "win32/resource_ids.h"
#include "win32/win32_error.h"
#include "win32/window_class.h"
#include "win32/window_ids.h"
#include "win32/window_placement.h"

namespace quillbox::win32 {

namespace {

void RegisterSplashClass(WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  windowClass.lpfnWndProc = procedure;
  windowClass.lpszClassName = kSplashWindowClass;
  RegisterWindowClass(windowClass, "splash");
}

}  // namespace

std::unique_ptr<TForm2> TForm2::Create(TForm1& mainWindow) {
  std::unique_ptr<TForm2> form(new TForm2(mainWindow));
  // Registered on every Create; RegisterWindowClass treats an existing class as success.
  RegisterSplashClass(&FormWindowProc<TForm2>);
  RegisterPictureClass();
  HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kSplashWindowClass, L"Quillbox",
                                WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0, nullptr, nullptr,
                                GetModuleHandleW(nullptr), form.get());
  if (window == nullptr) throw Win32Error("create the splash window");
  // Owned from here on: if a later step throws, ~TForm2 destroys the popup and its picture child
  // with it.
  form->window_.Reset(window);
  form->image1_ = CreatePictureWindow(window, 1, Stretch::Smooth);
  // Centring uses the popup's own DPI; FitImage must follow so the child matches the new client
  // size.
  CentreWindow(window, desktop::kSplashWidth, desktop::kSplashHeight,
               static_cast<int>(GetDpiForWindow(window)));
  form->FitImage();
  // FormCreate uses image1_ and hwnd_, both set by this point.
  form->FormCreate();
  ShowWindow(window, SW_SHOW);  // visible as soon as it has been created
  UpdateWindow(window);
  return form;
}

TForm2::~TForm2() {
  window_.Reset();
}

void TForm2::FormCreate() {
  SetPicture(image1_, DecodePictureResource(QUILLBOX_SPLASH_PNG));
  if (SetTimer(hwnd_, kTimer1, kTimer1Interval, nullptr) == 0) throw Win32Error("start Timer1");
}

void TForm2::Timer1Timer() {
  KillTimer(hwnd_, kTimer1);  // fires once
  mainWindow_.Show();
  ShowWindow(hwnd_, SW_HIDE);  // closed, not destroyed before the program ends
}

void TForm2::FitImage() {
  RECT client;
  GetClientRect(hwnd_, &client);
  SetWindowPos(image1_, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TForm2::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kTimer1) {
        Timer1Timer();
        return 0;
      }
      break;
    case WM_CLOSE:
      ShowWindow(hwnd_, SW_HIDE);  // closing the splash never ends the program
      return 0;
    case WM_DPICHANGED: {
      // lParam holds the rectangle Windows suggests for the new DPI; adopting it and then
      // refitting the child keeps the picture filling the client.
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      FitImage();
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace quillbox::win32
