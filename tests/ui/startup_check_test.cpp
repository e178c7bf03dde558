// Creating the main window: the start-up check, the share address, the QR image and the server.
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QtTest>
#include <filesystem>

#include "ui/look.h"
#include "ui/panel.h"
#include "window_fixture.h"

using namespace quillbox;
using namespace quillbox::test;

namespace {

// How a test folder field is filled in config.ini.
enum class Folder { Empty, Existing, Missing, File, Link };

// Turns a Folder kind into the path written into one config.ini field. Empty gives "", Existing
// creates the folder, Missing only names it, File writes a plain file there, and Link makes a
// symlink to a separate folder named name + "-target". For example, with name "send" the Missing
// case returns Dir() + "send" and creates nothing.
std::string Prepare(const ProgramFolder& program, Folder kind, const std::string& name) {
  const std::string path = program.Dir() + name;
  switch (kind) {
    case Folder::Empty:
      return {};
    case Folder::Existing:
      return program.MakeFolder(name);
    case Folder::Missing:
      return path;
    case Folder::File:
      WriteFile(path, "not a folder");
      return path;
    case Folder::Link:
      std::filesystem::create_symlink(program.MakeFolder(name + "-target"), path);
      return path;
  }
  // Reached only if kind holds a value outside the enum, since the switch returns for every named
  // value.
  return {};
}

// The fill colour of a line edit, which tells whether a folder field has been marked.
QColor Base(const QLineEdit* field) {
  return field->palette().color(QPalette::Base);
}

// Expected message texts are compared exactly, including the "\r\n" line breaks in the two
// missing-folder texts.
const QString kBothUnset = QStringLiteral("送受信フォルダを設定し、再起動してください。");
const QString kSendUnset = QStringLiteral("送信フォルダを設定し、再起動してください。");
const QString kReceiveUnset = QStringLiteral("受信フォルダを設定し、再起動してください。");
const QString kSendMissing =
    QStringLiteral("送信フォルダが存在しません。\r\n再設定し、再起動してください。");
const QString kReceiveMissing =
    QStringLiteral("受信フォルダが存在しません。\r\n再設定し、再起動してください。");
const QString kNoAddress = QStringLiteral("共有アドレをス取得出来ませんでした。");

}  // namespace

// Registers Folder as a meta-type so that QTest::addColumn and QFETCH can carry it through the
// data table.
Q_DECLARE_METATYPE(Folder)

class StartupCheckTest : public QObject {
  Q_OBJECT

 private slots:
  // One row per start-up situation. The expected columns give the icon of the single message box
  // (NoIcon means no box at all), its exact text when one is given, which folder fields turn
  // white, the share address shown, and whether the server runs.
  void startupOutcome_data() {
    QTest::addColumn<bool>("hasConfig");
    QTest::addColumn<Folder>("send");
    QTest::addColumn<Folder>("receive");
    QTest::addColumn<QString>("localIP");
    QTest::addColumn<bool>("hasQrencode");
    QTest::addColumn<int>("icon");         // QMessageBox::NoIcon: no message
    QTest::addColumn<QString>("message");  // empty: any text
    QTest::addColumn<bool>("sendMarked");
    QTest::addColumn<bool>("receiveMarked");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("serving");

    const QString ip = QStringLiteral("127.0.0.1");
    const QString address = QStringLiteral("http://127.0.0.1:8080");
    const int info = QMessageBox::Information;
    const int error = QMessageBox::Critical;
    const int none = QMessageBox::NoIcon;
    // One-letter aliases keep each table row on a single line.
    const Folder E = Folder::Empty, X = Folder::Existing, M = Folder::Missing;
    const Folder F = Folder::File, L = Folder::Link;
    // clang-format off
    //              name                                      config send          receive ip  qrencode icon message sendMarked receiveMarked address serving
    QTest::newRow("no config.ini")                           << false << E << E << ip << true  << info << kBothUnset      << true  << true  << QString() << false;
    // The numbered rows mirror the message cases. The "2 before 4" row shows that an empty send
    // field is reported instead of a missing receive folder, and "neither exists" reports and
    // marks only the send side.
    QTest::newRow("1: both empty")                           << true  << E << E << ip << true  << info << kBothUnset      << true  << true  << QString() << false;
    QTest::newRow("2: send empty")                           << true  << E << X << ip << true  << info << kSendUnset      << true  << false << QString() << false;
    QTest::newRow("3: receive empty")                        << true  << X << E << ip << true  << info << kReceiveUnset   << false << true  << QString() << false;
    QTest::newRow("2 before 4: send empty, receive missing") << true  << E << M << ip << true  << info << kSendUnset      << true  << false << QString() << false;
    QTest::newRow("4: neither exists")                       << true  << M << M << ip << true  << info << kSendMissing    << true  << false << QString() << false;
    QTest::newRow("5: receive missing")                      << true  << X << M << ip << true  << info << kReceiveMissing << false << true  << QString() << false;
    QTest::newRow("4: send is a file")                       << true  << F << X << ip << true  << info << kSendMissing    << true  << false << QString() << false;
    // A symlink that points to a folder counts as an existing folder, so the server starts.
    QTest::newRow("a link to a folder is a folder")          << true  << L << X << ip << true  << none << QString()       << false << false << address   << true;
    // An empty local IP gives a critical box and no address or server, and both folder fields stay
    // unmarked.
    QTest::newRow("no local address")                        << true  << X << X << QString() << true << error << kNoAddress << false << false << QString() << false;
    // Without qrencode the address is still shown but nothing serves. The row leaves the text open
    // and only requires a critical box with some text.
    QTest::newRow("qrencode missing")                        << true  << X << X << ip << false << error << QString()      << false << false << address   << false;
    QTest::newRow("all in order")                            << true  << X << X << ip << true  << none << QString()       << false << false << address   << true;
    // clang-format on
  }

  // Every check runs directly after the window is built, with no show and no event processing, so
  // each outcome must be settled by the constructor.
  void startupOutcome() {
    QFETCH(bool, hasConfig);
    QFETCH(Folder, send);
    QFETCH(Folder, receive);
    QFETCH(QString, localIP);
    QFETCH(bool, hasQrencode);
    QFETCH(int, icon);
    QFETCH(QString, message);
    QFETCH(bool, sendMarked);
    QFETCH(bool, receiveMarked);
    QFETCH(QString, address);
    QFETCH(bool, serving);

    // Passing false leaves out the qrencode link.
    const ProgramFolder program(hasQrencode);
    if (hasConfig) {
      program.WriteConfig(Prepare(program, send, "send"), Prepare(program, receive, "receive"));
    }
    // When a row is not serving, this port must stay closed, which PortAnswers checks below.
    const uint16_t port = FreePort();
    // The fixture records message boxes instead of showing them, so window.messages holds every
    // box raised during construction.
    WindowUnderTest window(WindowSetup{program.Dir(), port, localIP.toStdString(), {}});

    if (icon == QMessageBox::NoIcon) {
      QVERIFY(window.messages.empty());
    } else {
      QCOMPARE(window.messages.size(), size_t{1});
      QCOMPARE(int(window.messages[0].icon), icon);
      // An empty expected text accepts any message, but the next check still requires the text to
      // be non-empty.
      if (!message.isEmpty()) QCOMPARE(window.messages[0].text, message);
      QVERIFY(!window.messages[0].text.isEmpty());
    }
    // A marked field has a white base; an unmarked one stays silver.
    QCOMPARE(Base(window->Edit1), sendMarked ? ui::kWhite : ui::kSilver);
    QCOMPARE(Base(window->Edit3), receiveMarked ? ui::kWhite : ui::kSilver);
    QCOMPARE(window->Edit2->text(), address);
    // Serving shows the running text on lime; otherwise the stopped text on red.
    QCOMPARE(window->Panel3->Text(), serving ? QStringLiteral("動作中") : QStringLiteral("停止中"));
    QCOMPARE(window->Panel3->Background(), serving ? ui::kLime : ui::kRed);
    // The QR image is loaded only when the server runs.
    QCOMPARE(window->Image1->pixmap().isNull(), !serving);
    QCOMPARE(window->ServerThread() != nullptr, serving);
    if (serving) {
      QCOMPARE(window->ServerThread()->Port(), port);
      // A real GET of "/" must return a complete page, proving that the server thread answers on
      // the chosen port.
      QVERIFY(GetBody(port, "/").find("</html>") != std::string::npos);
    } else {
      QVERIFY(!PortAnswers(port));
    }
  }

  // A port already taken: the indicator stays stopped and the reason is shown in a box.
  void portTakenIsReported() {
    const ProgramFolder program;
    program.WriteConfig(program.MakeFolder("send"), program.MakeFolder("receive"));
    const uint16_t port = FreePort();
    // The first window binds the port and keeps it for the rest of the test, so the second window,
    // built on the same port, cannot bind it.
    WindowUnderTest first(WindowSetup{program.Dir(), port, "127.0.0.1", {}});
    QVERIFY(first->ServerThread() != nullptr);
    QCOMPARE(first->ServerThread()->Port(), port);

    WindowUnderTest second(WindowSetup{program.Dir(), port, "127.0.0.1", {}});
    QCOMPARE(second.messages.size(), size_t{1});
    QCOMPARE(second.messages[0].icon, QMessageBox::Critical);
    // %1 is filled with the port number, so the message names the port that failed.
    QCOMPARE(second.messages[0].text,
             QStringLiteral("ポート %1 を開けません: Address already in use").arg(port));
    QVERIFY(second->ServerThread() == nullptr);
    QCOMPARE(second->Panel3->Text(), QStringLiteral("停止中"));
    QCOMPARE(second->Panel3->Background(), ui::kRed);
    QVERIFY(GetBody(port, "/").find("</html>") != std::string::npos);  // the first still serves
  }
};

// QTEST_MAIN creates the application object and runs each private slot, feeding each test from the
// _data slot of the same name.
QTEST_MAIN(StartupCheckTest)
#include "startup_check_test.moc"
