#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../windows/windows_folder.h"
#include "desktop/main_window_logic.h"
#include "host/windows/unique_handle.h"
#include "win32/main_window.h"
#include "win32/win32_handles.h"

namespace quillbox::test {

// config.ini as a person might have written it: a comment, a blank line, CRLF line ends.
std::string ConfigText(const std::string& send, const std::string& receive);

// The top index that shows the newest line: the list scrolls as far towards its end as it can
// (the last line at the top when there are enough lines to fill the list).
int NewestLineTopIndex(HWND list);

// A folder standing in for quillbox.exe's own: copies of 7z.exe and qrencode.exe from the
// build's bin folder (unless left out), config.ini and qrcode.png written here.
class ProgramFolder {
 public:
  explicit ProgramFolder(bool withQrencode = true);
  std::string Dir() const { return root_.Base(); }  // ends in "\"
  std::string ConfigPath() const { return root_ / "config.ini"; }
  // Writes ConfigText.
  void WriteConfig(const std::string& send, const std::string& receive) const;
  // A new folder inside this one.
  std::string MakeFolder(const std::string& name) const;

 private:
  WindowsFolder root_;
};

// The real main window, created in this process on this thread (which gets COM), serving on a
// free port and publishing 127.0.0.1.
class WindowUnderTest {
 public:
  explicit WindowUnderTest(const ProgramFolder& program, uint16_t port = 0);
  ~WindowUnderTest();
  win32::TForm1& operator*() { return *form_; }
  win32::TForm1* operator->() { return form_.get(); }
  HWND Control(desktop::ControlId id) const { return form_->Control(id); }
  // Destroys the window (FormDestroy saves config.ini).
  void Destroy() { form_.reset(); }

 private:
  win32::ComApartment com_;
  std::unique_ptr<win32::TForm1> form_;
};

// Dispatches this thread's messages until done() holds or timeout passes; returns done().
bool PumpMessagesUntil(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20));

std::wstring WindowText(HWND window);
std::string WindowTextUtf8(HWND window);
std::string ListLine(HWND list, int index);
int ListCount(HWND list);
// The background an edit or list box is drawn on: what its parent answers to the
// WM_CTLCOLOR… message the control sends before painting (message), read from the DC.
COLORREF ControlBackground(HWND control, UINT message);
COLORREF ToColorRef(desktop::Rgb colour);

// A message box (#32770) seen on the watched thread: what it showed, then OK pressed.
struct SeenMessageBox {
  std::string caption;
  std::string text;
  enum class Icon { None, Information, Error, Other } icon = Icon::None;
  std::wstring ownerClass;  // the class of the window owning it
  bool topmost = false;
};

// Watches a thread (by default this one) from a thread of its own for dialogs (message boxes,
// the folder chooser), records each one and presses its button answer (OK, or Cancel), so that
// the real MessageBoxW or IFileDialog::Show returns. Every dialog found is answered, so a test
// never hangs in one.
class MessageBoxWatcher {
 public:
  explicit MessageBoxWatcher(int answer = IDOK, DWORD threadId = GetCurrentThreadId());
  ~MessageBoxWatcher();
  MessageBoxWatcher(const MessageBoxWatcher&) = delete;
  MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;
  std::vector<SeenMessageBox> Seen();

 private:
  void Watch();
  int answer_;
  DWORD threadId_;
  std::mutex mutex_;
  std::vector<SeenMessageBox> seen_;
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

// quillbox-serve.exe from the build's bin folder on a free port, stopped by closing its
// standard input.
class ServeExe {
 public:
  ServeExe(const std::string& sendFolder, const std::string& receiveFolder);
  ~ServeExe();
  ServeExe(const ServeExe&) = delete;
  ServeExe& operator=(const ServeExe&) = delete;
  uint16_t Port() const { return port_; }

 private:
  UniqueHandle process_;
  UniqueHandle input_;   // our end of its standard input
  UniqueHandle output_;  // our end of its standard output
  uint16_t port_ = 0;
};

}  // namespace quillbox::test
