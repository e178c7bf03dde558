#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/main_window_view.h"
#include "server/server_thread.h"
#include "shared/activity_log_handoff.h"
#include "shared/folder_settings.h"

namespace quillbox::desktop {

// Everything the main window takes from outside; the defaults are the real program's.
struct MainWindowSetup {
  std::string programDir;  // config.ini, qrcode.png, 7z and qrencode; ends in a separator
  uint16_t port = PORT;    // 0: any free port
  std::function<std::string()> getLocalIP;  // default: the host's
};

// The main window's behaviour, whatever toolkit draws it: the start-up sequence, the folder
// choices, the activity log and the exit sequence. The window builds its controls, creates this
// with itself as the view, forwards its events here and calls FormCreate once the controls exist.
class MainWindowLogic {
 public:
  MainWindowLogic(MainWindowView& view, MainWindowSetup setup);
  // Closes the hand-off and stops the server; the window calls FormDestroy before that, while
  // its controls still exist.
  ~MainWindowLogic();
  MainWindowLogic(const MainWindowLogic&) = delete;
  MainWindowLogic& operator=(const MainWindowLogic&) = delete;

  // Settings, start-up check, share address, QR image, server. A failure is shown in an error
  // box and ends the sequence; the window is created all the same.
  void FormCreate();
  // True for the first show only: the window then hides itself again (the splash is showing).
  bool FormShow();
  // The exit sequence: saves the folder settings (a failure is shown, exit goes on), closes the
  // hand-off so no late line or wake-up reaches the window, stops the server. Runs once.
  void FormDestroy();

  void Button1Click();  // clears the list
  void Button2Click();  // ends the program
  void Button3Click();  // chooses the send folder
  void Button4Click();  // chooses the receive folder
  // Edit1 or Edit3 changed (loaded, chosen or typed): the server sees the pair from now on.
  void FoldersEdited();

  void AddToListBox(const std::string& S);
  // The list's font was made again for another pixel density: the extent is scaled along, so
  // it still fits the widest line without measuring the lines again.
  void RescaleLogExtent(int fromDpi, int toDpi);
  // Appends every line posted since the last drain, in order.
  void DrainActivityLog();

  bool Started() const { return FStarted; }
  int LogExtent() const { return logExtent_; }
  // Null until the server has been started.
  const THttpServerThread* ServerThread() const { return ServerThread_.get(); }
  std::shared_ptr<ActivityLogHandOff> ActivityLog() const { return log_; }
  std::shared_ptr<const FolderSettingsSnapshot> Folders() const { return folders_; }

 private:
  void RunStartup();
  void MakeQRCode(const std::string& AText);
  void ServerThreadStart();
  void ChooseFolder(FolderField field, const std::string& title);

  static constexpr int kExtentMargin = 20;

  MainWindowView& view_;
  MainWindowSetup setup_;
  bool FStarted = false;
  bool destroyed_ = false;
  int logExtent_ = 0;
  std::shared_ptr<FolderSettingsSnapshot> folders_ = std::make_shared<FolderSettingsSnapshot>();
  std::shared_ptr<ActivityLogHandOff> log_ = std::make_shared<ActivityLogHandOff>();
  std::atomic<bool> drainQueued_{false};
  std::unique_ptr<THttpServerThread> ServerThread_;
};

}  // namespace quillbox::desktop
