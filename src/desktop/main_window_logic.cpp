#include "desktop/main_window_logic.h"

#include <exception>
#include <utility>

#include "desktop/startup_check.h"
#include "host/local_address.h"
#include "host/qr_image.h"
#include "settings/settings_file.h"

namespace quillbox::desktop {

MainWindowLogic::MainWindowLogic(MainWindowView& view, MainWindowSetup setup)
    : view_(view), setup_(std::move(setup)) {
  if (!setup_.getLocalIP) setup_.getLocalIP = [] { return quillbox::GetLocalIP(); };
  // The wake-up runs on the server thread, under the hand-off's lock: it only asks the window to
  // drain, once per batch. Close() in FormDestroy guarantees it never runs once the window goes.
  log_->SetWakeUp([this] {
    if (!drainQueued_.exchange(true)) view_.PostActivityLogDrain();
  });
}

MainWindowLogic::~MainWindowLogic() {
  // The view may be gone by now: only what the logic owns is shut down here.
  log_->Close();
  ServerThread_.reset();
}

void MainWindowLogic::FormCreate() {
  // A failure leaves the handler, is reported in an error box, and creation goes on.
  try {
    RunStartup();
  } catch (const std::exception& error) {
    view_.ShowMessage(MessageIcon::Error, error.what());
  }
}

void MainWindowLogic::RunStartup() {
  FStarted = false;
  view_.RemoveMaximiseBox();
  view_.ShowIndicator(kStopped);
  const FolderSettings stored = Ini_Read(SettingsFilePath(setup_.programDir));
  view_.SetFolderText(FolderField::Send, stored.sendFolder);
  view_.SetFolderText(FolderField::Receive, stored.receiveFolder);

  const FolderSettings folders{view_.FolderText(FolderField::Send),
                               view_.FolderText(FolderField::Receive)};
  if (const auto failure = CheckFolders(folders)) {
    view_.ShowMessage(MessageIcon::Information, failure->message);
    if (failure->markSendFolder) view_.SetFolderColour(FolderField::Send, kWhite);
    if (failure->markReceiveFolder) view_.SetFolderColour(FolderField::Receive, kWhite);
    return;
  }
  view_.SetFolderColour(FolderField::Send, kSilver);
  view_.SetFolderColour(FolderField::Receive, kSilver);

  const std::string ip = setup_.getLocalIP();
  if (ip.empty()) {
    view_.ShowMessage(MessageIcon::Error, "共有アドレをス取得出来ませんでした。");
    return;
  }
  view_.SetShareAddress("http://" + ip + ":8080");
  MakeQRCode(view_.ShareAddress());
  ServerThread_.reset();
  ServerThreadStart();
}

void MainWindowLogic::MakeQRCode(const std::string& AText) {
  if (MakeQRCodeFile(setup_.programDir, AText)) view_.ShowQRImage(QRFilePath(setup_.programDir));
}

void MainWindowLogic::ServerThreadStart() {
  http::HttpServerOptions http;
  http.port = setup_.port;
  // The listener is open once this returns; a port that cannot be opened throws ListenError,
  // which FormCreate shows, and the indicator stays "停止中".
  ServerThread_ =
      std::make_unique<THttpServerThread>(ServerSetup{folders_, log_, setup_.programDir, http});
  view_.ShowIndicator(kRunning);
}

bool MainWindowLogic::FormShow() {
  if (FStarted) return false;
  FStarted = true;
  return true;
}

void MainWindowLogic::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  try {
    Ini_Write(SettingsFilePath(setup_.programDir),
              FolderSettings{view_.FolderText(FolderField::Send),
                             view_.FolderText(FolderField::Receive)});
  } catch (const std::exception& error) {
    view_.ShowMessage(MessageIcon::Error, error.what());
  }
  log_->Close();
  // Stopped here rather than left running: nothing it shares with the window may be reached
  // once the window has gone.
  ServerThread_.reset();
}

void MainWindowLogic::Button1Click() {
  view_.ClearLog();  // the extent stays: it only ever grows
}

void MainWindowLogic::Button2Click() {
  view_.QuitEventLoop();
}

void MainWindowLogic::Button3Click() {
  ChooseFolder(FolderField::Send, "送信用フォルダを選択してください");
}

void MainWindowLogic::Button4Click() {
  ChooseFolder(FolderField::Receive, "受信用フォルダを選択してください");
}

void MainWindowLogic::ChooseFolder(FolderField field, const std::string& title) {
  const std::string folder = view_.ChooseFolder(title);
  if (!folder.empty()) view_.SetFolderText(field, folder);
}

void MainWindowLogic::FoldersEdited() {
  folders_->Replace(
      FolderSettings{view_.FolderText(FolderField::Send), view_.FolderText(FolderField::Receive)});
}

void MainWindowLogic::AddToListBox(const std::string& S) {
  view_.AppendLogLine(S);
  // Only the new line is measured: appending stays cheap however long the log grows.
  const int wanted = view_.LogLineWidth(S) + kExtentMargin;
  if (logExtent_ < wanted) {
    logExtent_ = wanted;
    view_.SetLogExtent(wanted);
  }
  view_.ShowLastLogLineAtTop();
}

void MainWindowLogic::RescaleLogExtent(int fromDpi, int toDpi) {
  if (logExtent_ == 0 || fromDpi <= 0 || fromDpi == toDpi) return;
  logExtent_ = (logExtent_ * toDpi + fromDpi / 2) / fromDpi;
  view_.SetLogExtent(logExtent_);
}

void MainWindowLogic::DrainActivityLog() {
  // Cleared before draining, so a line posted meanwhile asks for another drain.
  drainQueued_ = false;
  for (const std::string& line : log_->Drain()) AddToListBox(line);
}

}  // namespace quillbox::desktop
