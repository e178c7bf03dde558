#pragma once

#include <QString>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(TForm1Options options, QWidget* parent = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  // The first show is swallowed: the window stays hidden until the splash is over.
  void setVisible(bool visible) override;

  void AddToListBox(const QString& S);
  std::string GetLocalIP();
  void MakeQRCode(const QString& AText);
  void Ini_Read();
  void Ini_Write();
  void ServerThreadStart();

  void Button1Click();
  void Button2Click();
  void Button3Click();
  void Button4Click();

  // Null until the server has been started.
  const THttpServerThread* ServerThread() const { return ServerThread_.get(); }
  // The hand-off the server posts to; it outlives the window and drops lines once it is gone.
  std::shared_ptr<ActivityLogHandOff> ActivityLog() const { return log_; }
  std::shared_ptr<const FolderSettingsSnapshot> Folders() const { return folders_; }
  bool Started() const { return FStarted; }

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
  void FormCreate();
  void FormShow();
  void FormDestroy();
  void RunStartup();
  void FoldersEdited();
  void DrainActivityLog();
  void SetFieldColour(QLineEdit* field, const QColor& colour);

  TForm1Options options_;
  bool FStarted = false;
  std::shared_ptr<FolderSettingsSnapshot> folders_ = std::make_shared<FolderSettingsSnapshot>();
  std::shared_ptr<ActivityLogHandOff> log_ = std::make_shared<ActivityLogHandOff>();
  std::atomic<bool> drainQueued_{false};
  std::unique_ptr<THttpServerThread> ServerThread_;
};

}  // namespace quillbox::ui
