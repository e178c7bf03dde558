#include "ui/main_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <exception>
#include <stdexcept>

#include "host/local_address.h"
#include "host/qr_image.h"
#include "ui/activity_list.h"
#include "ui/look.h"
#include "ui/panel.h"
#include "settings/settings_file.h"
#include "desktop/startup_check.h"

namespace quillbox::ui {

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

void FillDefaults(TForm1Options& options) {
  if (!options.getLocalIP) options.getLocalIP = [] { return quillbox::GetLocalIP(); };
  if (!options.showMessage) options.showMessage = ShowMessageBox;
  if (!options.chooseFolder) {
    options.chooseFolder = [](QWidget* parent, const QString& title) {
      return QFileDialog::getExistingDirectory(parent, title, QString());
    };
  }
}

}  // namespace

TForm1::TForm1(TForm1Options options, QWidget* parent)
    : QWidget(parent, Qt::Window), options_(std::move(options)) {
  FillDefaults(options_);
  setWindowTitle(QStringLiteral("Quillbox"));
  setWindowIcon(QIcon(QStringLiteral(":/quillbox/icon.png")));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  setFixedSize(710, 243);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  CreateControls();
  // The wake-up runs on the server thread: it only queues a drain onto this thread, once per
  // batch. Close() in the destructor guarantees it never runs once the window is going.
  log_->SetWakeUp([this] {
    if (!drainQueued_.exchange(true)) {
      QMetaObject::invokeMethod(this, &TForm1::DrainActivityLog, Qt::QueuedConnection);
    }
  });
  FormCreate();
}

TForm1::~TForm1() {
  FormDestroy();
  log_->Close();
  // Stopped here rather than left running: nothing it shares with the window may be reached
  // once the window has gone.
  ServerThread_.reset();
}

void TForm1::FormCreate() {
  // A failure leaves the handler, is reported in an error box, and creation goes on.
  try {
    RunStartup();
  } catch (const std::exception& error) {
    options_.showMessage(QMessageBox::Critical, QString::fromUtf8(error.what()));
  }
}

void TForm1::RunStartup() {
  FStarted = false;
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
  Panel3->SetBackground(kRed);
  Panel3->SetText(QStringLiteral("停止中"));
  Ini_Read();

  const FolderSettings folders{ToUtf8(Edit1->text()), ToUtf8(Edit3->text())};
  if (const auto failure = desktop::CheckFolders(folders)) {
    options_.showMessage(QMessageBox::Information, FromUtf8(failure->message));
    if (failure->markSendFolder) SetFieldColour(Edit1, kWhite);
    if (failure->markReceiveFolder) SetFieldColour(Edit3, kWhite);
    return;
  }
  SetFieldColour(Edit1, kSilver);
  SetFieldColour(Edit3, kSilver);

  const std::string ip = GetLocalIP();
  if (ip.empty()) {
    options_.showMessage(QMessageBox::Critical,
                         QStringLiteral("共有アドレをス取得出来ませんでした。"));
    return;
  }
  Edit2->setText(QStringLiteral("http://") + FromUtf8(ip) + QStringLiteral(":8080"));
  MakeQRCode(Edit2->text());
  ServerThread_.reset();
  ServerThreadStart();
}

void TForm1::setVisible(bool visible) {
  if (visible && !FStarted) {
    FormShow();
    return;
  }
  QWidget::setVisible(visible);
}

void TForm1::FormShow() {
  // Hiding from inside a show would still map the native window for a moment; swallowing the
  // first show leaves the window hidden without a flash.
  if (!FStarted) FStarted = true;
}

void TForm1::FormDestroy() {
  try {
    Ini_Write();
  } catch (const std::exception& error) {
    options_.showMessage(QMessageBox::Critical, QString::fromUtf8(error.what()));
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  QCoreApplication::quit();  // the main window's close box ends the program
}

std::string TForm1::GetLocalIP() {
  return options_.getLocalIP();
}

void TForm1::MakeQRCode(const QString& AText) {
  if (!MakeQRCodeFile(options_.programDir, ToUtf8(AText))) return;
  const QString file = FromUtf8(QRFilePath(options_.programDir));
  QPixmap picture;
  if (!picture.load(file, "PNG")) {
    throw std::runtime_error("Could not read the QR image " + ToUtf8(file));
  }
  Image1->setPixmap(picture);
}

void TForm1::Ini_Read() {
  const FolderSettings folders = quillbox::Ini_Read(SettingsFilePath(options_.programDir));
  Edit1->setText(FromUtf8(folders.sendFolder));
  Edit3->setText(FromUtf8(folders.receiveFolder));
}

void TForm1::Ini_Write() {
  quillbox::Ini_Write(SettingsFilePath(options_.programDir),
                      FolderSettings{ToUtf8(Edit1->text()), ToUtf8(Edit3->text())});
}

void TForm1::ServerThreadStart() {
  http::HttpServerOptions http;
  http.port = options_.port;
  // The listener is open once this returns; a port that cannot be opened throws ListenError,
  // which FormCreate shows, and the indicator stays "停止中".
  ServerThread_ =
      std::make_unique<THttpServerThread>(ServerSetup{folders_, log_, options_.programDir, http});
  Panel3->SetBackground(kLime);
  Panel3->SetText(QStringLiteral("動作中"));
}

void TForm1::AddToListBox(const QString& S) {
  ListBox1->Append(S);
}

void TForm1::DrainActivityLog() {
  // Cleared before draining, so a line posted meanwhile queues another drain.
  drainQueued_ = false;
  for (const std::string& line : log_->Drain()) AddToListBox(FromUtf8(line));
}

void TForm1::FoldersEdited() {
  folders_->Replace(FolderSettings{ToUtf8(Edit1->text()), ToUtf8(Edit3->text())});
}

void TForm1::SetFieldColour(QLineEdit* field, const QColor& colour) {
  QPalette colours = field->palette();
  colours.setColor(QPalette::Base, colour);
  field->setPalette(colours);
}

void TForm1::Button1Click() {
  ListBox1->clear();
}

void TForm1::Button2Click() {
  QCoreApplication::quit();
}

void TForm1::Button3Click() {
  const QString folder =
      options_.chooseFolder(this, QStringLiteral("送信用フォルダを選択してください"));
  if (!folder.isEmpty()) Edit1->setText(folder);
}

void TForm1::Button4Click() {
  const QString folder =
      options_.chooseFolder(this, QStringLiteral("受信用フォルダを選択してください"));
  if (!folder.isEmpty()) Edit3->setText(folder);
}

}  // namespace quillbox::ui
