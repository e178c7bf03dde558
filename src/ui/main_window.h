#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "desktop/main_window_logic.h"
#include "desktop/main_window_view.h"
#include "server/server_thread.h"
#include "shared/activity_log_handoff.h"
#include "shared/folder_settings.h"
#include "ui/message_box.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quillbox::ui {

class TPanel;
class TListBox;

// Everything the window takes from outside; the defaults are the real program's.
struct TForm1Options {
  std::string programDir;                   // config.ini, qrcode.png, 7z and qrencode; ends in "/"
  uint16_t port = PORT;                     // 0: any free port
  std::function<std::string()> getLocalIP;  // default: the host's
  ShowMessageFunction showMessage;          // default: modal box
  // Shown over parent (the window stays on top of everything else); empty: cancelled.
  std::function<QString(QWidget* parent, const QString& title)> chooseFolder;
};

// The main window: share address and its QR code, the two folders, the running indicator and
// the activity log. Creating it runs the start-up check and starts the server when all is well.
// What it does lives in desktop::MainWindowLogic; this class builds the Qt controls, draws and
// forwards events.
class TForm1 : public QWidget, private desktop::MainWindowView {
  Q_OBJECT

 public:
  explicit TForm1(TForm1Options options, QWidget* parent = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The first show is swallowed: the window stays hidden until the splash is over.
  void setVisible(bool visible) override;

  void AddToListBox(const QString& S);

  void Button1Click() { logic_.Button1Click(); }
  void Button2Click() { logic_.Button2Click(); }
  void Button3Click() { logic_.Button3Click(); }
  void Button4Click() { logic_.Button4Click(); }

  // Null until the server has been started.
  const THttpServerThread* ServerThread() const { return logic_.ServerThread(); }
  // The hand-off the server posts to; it outlives the window and drops lines once it is gone.
  std::shared_ptr<ActivityLogHandOff> ActivityLog() const { return logic_.ActivityLog(); }
  std::shared_ptr<const FolderSettingsSnapshot> Folders() const { return logic_.Folders(); }
  bool Started() const { return logic_.Started(); }

  TPanel* Panel1;
  TPanel* Panel2;
  TPanel* Panel5;
  QLineEdit* Edit2;
  TPanel* Panel3;
  TPanel* Panel4;
  TPanel* Panel9;
  QLineEdit* Edit1;
  QPushButton* Button3;
  TPanel* Panel11;
  TPanel* Panel10;
  QLineEdit* Edit3;
  QPushButton* Button4;
  TPanel* Panel12;
  TListBox* ListBox1;
  TPanel* Panel7;
  QLabel* Image1;
  TPanel* Panel8;
  TPanel* Panel6;
  QPushButton* Button2;
  QPushButton* Button1;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  QLineEdit* FolderEdit(desktop::FolderField field) const;

  // desktop::MainWindowView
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

  TForm1Options options_;
  desktop::MainWindowLogic logic_;
};

}  // namespace quillbox::ui
