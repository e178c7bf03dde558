#pragma once

#include <windows.h>

#include <memory>

#include "win32/win32_handles.h"
#include "win32/window_class.h"

namespace quillbox::win32 {

class TForm1;

// The splash: a borderless, topmost picture (292 × 252 at 96 dpi, centred) shown at once; its
// Timer1 fires once after 2000 ms, shows the main window and hides the splash. No taskbar button
// of its own (that is the main window's).
class TForm2 {
 public:
  static std::unique_ptr<TForm2> Create(TForm1& mainWindow);
  ~TForm2();
  TForm2(const TForm2&) = delete;
  TForm2& operator=(const TForm2&) = delete;

  HWND Handle() const { return hwnd_; }
  HWND Image1() const { return image1_; }

  static constexpr UINT_PTR kTimer1 = 1;
  static constexpr UINT kTimer1Interval = 2000;  // ms

 private:
  explicit TForm2(TForm1& mainWindow) : mainWindow_(mainWindow) {}
  friend LRESULT CALLBACK FormWindowProc<TForm2>(HWND, UINT, WPARAM, LPARAM);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void FormCreate();
  void Timer1Timer();
  void FitImage();

  TForm1& mainWindow_;
  HWND hwnd_ = nullptr;
  HWND image1_ = nullptr;
  UniqueWindow window_;
};

}  // namespace quillbox::win32
