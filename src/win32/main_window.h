#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "desktop/controls_table.h"
#include "desktop/main_window_logic.h"
#include "desktop/main_window_view.h"
#include "win32/colours.h"
#include "win32/fonts.h"
#include "win32/win32_handles.h"
#include "win32/window_class.h"

namespace quillbox::win32 {

// The main window in Win32: builds the controls of kMainWindowControls, draws, and forwards its
// events to MainWindowLogic, which holds all of the window's behaviour. Lives on the
// user-interface thread, which must have COM initialised (ComApartment).
class TForm1 final : public desktop::MainWindowView {
 public:
  // Creates the window hidden, builds and lays out its controls, and runs FormCreate (settings,
  // start-up check with its message boxes, address, QR image, server).
  static std::unique_ptr<TForm1> Create(desktop::MainWindowSetup setup);
  // Destroys the window: FormDestroy runs while the controls still exist (saving config.ini),
  // then the logic closes the hand-off and stops the server.
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return hwnd_; }
  HWND Control(desktop::ControlId id) const { return controls_[static_cast<size_t>(id)]; }
  desktop::MainWindowLogic& Logic() { return *logic_; }
  int Dpi() const { return dpi_; }

  // Shows the window; the first show (the event loop's first act) is swallowed (FormShow).
  void Show();

  // MainWindowView
  void RemoveMaximiseBox() override;
  void ShowIndicator(const desktop::Indicator& indicator) override;
  std::string FolderText(desktop::FolderField field) const override;
  void SetFolderText(desktop::FolderField field, const std::string& text) override;
  void SetFolderColour(desktop::FolderField field, desktop::Rgb colour) override;
  std::string ShareAddress() const override;
  void SetShareAddress(const std::string& text) override;
  void ShowQRImage(const std::string& pngPath) override;
  void ShowMessage(desktop::MessageIcon icon, const std::string& text) override;
  std::string ChooseFolder(const std::string& title) override;
  void AppendLogLine(const std::string& line) override;
  int LogLineWidth(const std::string& line) override;
  void SetLogExtent(int width) override;
  void ShowLastLogLineAtTop() override;
  void ClearLog() override;
  void PostActivityLogDrain() override;
  void QuitEventLoop() override;

 private:
  TForm1() = default;

  friend LRESULT CALLBACK FormWindowProc<TForm1>(HWND, UINT, WPARAM, LPARAM);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void OnCommand(int controlId, int code);
  LRESULT OnControlColour(HDC dc, HWND control, UINT message, WPARAM wParam, LPARAM lParam);
  void OnDpiChanged(int dpi, const RECT& suggested);

  // main_window_controls.cpp
  void CreateMainWindow();
  void CreateControls();
  void ApplyFonts();
  void LayOut();

  HWND EditOf(desktop::FolderField field) const;
  std::string TextOf(HWND control) const;
  void SetTextOf(HWND control, const std::string& text);

  HWND hwnd_ = nullptr;  // set once, before the server starts; read by PostActivityLogDrain
  int dpi_ = USER_DEFAULT_SCREEN_DPI;
  std::unique_ptr<WindowFonts> fonts_;
  BrushCache brushes_;
  std::array<HWND, desktop::kControlCount> controls_{};
  // The backgrounds of the edits and the list, answered in WM_CTLCOLOR…
  std::array<std::optional<desktop::Rgb>, desktop::kControlCount> backgrounds_{};
  bool settingFolderText_ = false;
  std::unique_ptr<desktop::MainWindowLogic> logic_;
  UniqueWindow window_;  // last: destroyed first, while the logic and the fonts still exist
};

}  // namespace quillbox::win32
