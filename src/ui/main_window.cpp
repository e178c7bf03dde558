/*
 * Adapts the Qt widgets to desktop::MainWindowLogic. The constructor builds the window and its
 * controls, then calls FormCreate. Each MainWindowView method converts between UTF-8 std::string
 * and QString and acts on one control. Show, close and destruction also reach the logic, and log
 * lines posted from the server thread are drained on the window's thread through a queued call.
 */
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

#include "desktop/controls_table.h"
#include "ui/activity_list.h"
#include "ui/look.h"
#include "ui/panel.h"

namespace quillbox::ui {

namespace {

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text) {
  return text.toUtf8().toStdString();
}

void FillDefaults(TForm1Options& options) {
  // Fills only the hooks that are empty, so a caller's own message box or folder dialog stays in
  // place.
  if (!options.showMessage) options.showMessage = ShowMessageBox;
  if (!options.chooseFolder) {
    options.chooseFolder = [](QWidget* parent, const QString& title) {
      return QFileDialog::getExistingDirectory(parent, title, QString());
    };
  }
}

}  // namespace

// logic_ reads options_ while it is constructed; this works only because options_ is declared
// before logic_.
TForm1::TForm1(TForm1Options options, QWidget* parent)
    : QWidget(parent, Qt::Window),
      options_(std::move(options)),
      logic_(*this,
             desktop::MainWindowSetup{options_.programDir, options_.port, options_.getLocalIP}) {
  // The logic has already been constructed by this point, so the default hooks are not yet set
  // while its constructor runs.
  FillDefaults(options_);
  setWindowTitle(QString::fromUtf8(desktop::kWindowCaption));
  setWindowIcon(QIcon(QStringLiteral(":/quillbox/icon.png")));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  // The size is fixed to the shared table's dimensions, so the user cannot resize the window.
  setFixedSize(desktop::kMainWindowWidth, desktop::kMainWindowHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres the window on the primary screen's available area; if there is no primary screen,
    // the position is left alone.
    move(screen->availableGeometry().center() - rect().center());
  }
  // Builds the controls before FormCreate so that every field and panel it reaches through the
  // view already exists.
  CreateControls();
  logic_.FormCreate();
}

TForm1::~TForm1() {
  logic_.FormDestroy();  // while the fields still exist: it saves their texts
}

void TForm1::setVisible(bool visible) {
  // Swallowing the first show leaves the window hidden without a flash (hiding from inside a
  // show would map the native window for a moment).
  if (visible && logic_.FormShow()) return;
  QWidget::setVisible(visible);
}

void TForm1::closeEvent(QCloseEvent* event) {
  event->accept();
  QCoreApplication::quit();  // the main window's close box ends the program
}

void TForm1::AddToListBox(const QString& S) {
  logic_.AddToListBox(ToUtf8(S));
}

QLineEdit* TForm1::FolderEdit(desktop::FolderField field) const {
  // Any field other than Send maps to Edit3.
  return field == desktop::FolderField::Send ? Edit1 : Edit3;
}

void TForm1::RemoveMaximiseBox() {
  setWindowFlag(Qt::WindowMaximizeButtonHint, false);
}

void TForm1::ShowIndicator(const desktop::Indicator& indicator) {
  Panel3->SetBackground(ToQColor(indicator.background));
  Panel3->SetText(
      QString::fromUtf8(indicator.text.data(), static_cast<qsizetype>(indicator.text.size())));
}

std::string TForm1::FolderText(desktop::FolderField field) const {
  return ToUtf8(FolderEdit(field)->text());
}

void TForm1::SetFolderText(desktop::FolderField field, const std::string& text) {
  FolderEdit(field)->setText(FromUtf8(text));  // textChanged reaches FoldersEdited
}

void TForm1::SetFolderColour(desktop::FolderField field, desktop::Rgb colour) {
  QLineEdit* edit = FolderEdit(field);
  QPalette colours = edit->palette();
  // Base is the colour of the field's text area.
  colours.setColor(QPalette::Base, ToQColor(colour));
  edit->setPalette(colours);
}

std::string TForm1::ShareAddress() const {
  return ToUtf8(Edit2->text());
}

void TForm1::SetShareAddress(const std::string& text) {
  Edit2->setText(FromUtf8(text));
}

void TForm1::ShowQRImage(const std::string& pngPath) {
  QPixmap picture;
  if (!picture.load(FromUtf8(pngPath), "PNG")) {
    // An unreadable or missing file throws instead of leaving the picture blank.
    throw std::runtime_error("Could not read the QR image " + pngPath);
  }
  Image1->setPixmap(picture);
}

void TForm1::ShowMessage(desktop::MessageIcon icon, const std::string& text) {
  // Every icon other than Error is shown as Information.
  options_.showMessage(
      icon == desktop::MessageIcon::Error ? QMessageBox::Critical : QMessageBox::Information,
      FromUtf8(text));
}

std::string TForm1::ChooseFolder(const std::string& title) {
  return ToUtf8(options_.chooseFolder(this, FromUtf8(title)));
}

void TForm1::AppendLogLine(const std::string& line) {
  ListBox1->addItem(FromUtf8(line));
}

int TForm1::LogLineWidth(const std::string& line) {
  // Measures with the list's own font, so the pixel width matches what the list draws.
  return ListBox1->fontMetrics().horizontalAdvance(FromUtf8(line));
}

void TForm1::SetLogExtent(int width) {
  ListBox1->SetScrollWidth(width);
}

void TForm1::ShowLastLogLineAtTop() {
  ListBox1->ShowLastAtTop();
}

void TForm1::ClearLog() {
  ListBox1->clear();
}

void TForm1::PostActivityLogDrain() {
  // From the server thread: the drain runs on this window's thread.
  QMetaObject::invokeMethod(
      this, [this] { logic_.DrainActivityLog(); }, Qt::QueuedConnection);
}

void TForm1::QuitEventLoop() {
  // Same effect as the close box: the event loop ends.
  QCoreApplication::quit();
}

}  // namespace quillbox::ui
