// The folder fields while the program runs: choosers, typing, what the server sees, and the save
// at exit.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "app/qt_translations.h"
#include "ui/look.h"
#include "window_fixture.h"

using namespace quillbox;
using namespace quillbox::test;

class FoldersTest : public QObject {
  Q_OBJECT

 private slots:
  void chooserSetsItsField_data() {
    QTest::addColumn<bool>("sendButton");
    QTest::addColumn<QString>("title");
    QTest::newRow("Button3") << true << QStringLiteral("送信用フォルダを選択してください");
    QTest::newRow("Button4") << false << QStringLiteral("受信用フォルダを選択してください");
  }

  void chooserSetsItsField() {
    QFETCH(bool, sendButton);
    QFETCH(QString, title);
    const ProgramFolder program;
    const QString chosen = QString::fromStdString(program.MakeFolder("chosen"));
    // The first answer is a cancel, the second a folder.
    WindowUnderTest window(WindowSetup{program.Dir(), FreePort(), "", {QString(), chosen}});
    QPushButton* button = sendButton ? window->Button3 : window->Button4;
    QLineEdit* field = sendButton ? window->Edit1 : window->Edit3;
    QLineEdit* other = sendButton ? window->Edit3 : window->Edit1;

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(field->text(), QString());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(field->text(), chosen);
    QCOMPARE(other->text(), QString());
    QCOMPARE(window.chooserTitles, (std::vector<QString>{title, title}));
    // Over the main window, which stays on top: a chooser of its own would open behind it.
    QCOMPARE(window.chooserParents, (std::vector<QWidget*>{&*window, &*window}));
    // No check and no colour change: the field keeps the mark of the failed start-up check.
    QCOMPARE(field->palette().color(QPalette::Base), ui::kWhite);
    const FolderSettings expected = sendButton ? FolderSettings{chosen.toStdString(), ""}
                                               : FolderSettings{"", chosen.toStdString()};
    QVERIFY(window->Folders()->Read() == expected);
  }

  // The toolkit's own chooser, as the program opens it: a modal child of the main window, with
  // Qt's texts in Japanese once the program has loaded them.
  void realChooserIsTheWindowsChildAndJapanese() {
    QVERIFY(ui::InstallQtJapanese(*QCoreApplication::instance()));
    const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
    QCOMPARE(cancel, QStringLiteral("キャンセル"));

    const ProgramFolder program;
    WindowSetup setup{program.Dir(), FreePort(), "", {}};
    setup.realFolderChooser = true;
    WindowUnderTest window(std::move(setup));
    QWidget* parent = nullptr;
    QString title;
    QStringList buttons;
    int polls = 0;
    QTimer poll;
    // Bounded: after 10 s whatever dialog is open is closed, so the click returns.
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr && ++polls < 200) return;
      poll.stop();
      if (dialog == nullptr) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
          if (auto* open = qobject_cast<QDialog*>(widget); open && open->isVisible())
            open->reject();
        }
        return;
      }
      parent = dialog->parentWidget();
      title = dialog->windowTitle();
      for (QAbstractButton* button : dialog->findChild<QDialogButtonBox*>()->buttons()) {
        buttons << button->text();
      }
      dialog->reject();
    });
    poll.start(50);
    QTest::mouseClick(window->Button3, Qt::LeftButton);
    QCOMPARE(parent, static_cast<QWidget*>(&*window));
    QCOMPARE(title, QStringLiteral("送信用フォルダを選択してください"));
    QVERIFY2(buttons.contains(cancel), qPrintable(buttons.join(u'|')));
    QCOMPARE(window->Edit1->text(), QString());  // cancelled
  }

  // The running server lists the new send folder from its next request, whether chosen or typed.
  void folderChangeReachesNextRequest() {
    const ProgramFolder program;
    const std::string first = program.MakeFolder("first");
    const std::string second = program.MakeFolder("second");
    const std::string third = program.MakeFolder("third");
    WriteFile(first + "/from-first.txt", "1");
    WriteFile(second + "/from-second.txt", "2");
    WriteFile(third + "/from-third.txt", "3");
    program.WriteConfig(first, program.MakeFolder("receive"));
    const uint16_t port = FreePort();
    WindowUnderTest window(
        WindowSetup{program.Dir(), port, "127.0.0.1", {QString::fromStdString(second)}});
    QVERIFY(window->ServerThread() != nullptr);
    QCOMPARE(window->ServerThread()->Port(), port);
    QVERIFY(GetBody(port, "/").find("from-first.txt") != std::string::npos);

    QTest::mouseClick(window->Button3, Qt::LeftButton);
    std::string page = GetBody(port, "/");
    QVERIFY(page.find("from-second.txt") != std::string::npos);
    QVERIFY(page.find("from-first.txt") == std::string::npos);

    // Typing: the field is replaced key by key; the snapshot follows every key.
    window->Edit1->clear();
    QTest::keyClicks(window->Edit1, QString::fromStdString(third));
    page = GetBody(port, "/");
    QVERIFY(page.find("from-third.txt") != std::string::npos);
    QCOMPARE(window->Edit1->palette().color(QPalette::Base), ui::kSilver);
  }

  void exitSavesBothFields() {
    const ProgramFolder program;
    const std::string send = program.MakeFolder("送信 フォルダ");
    WindowUnderTest window(WindowSetup{program.Dir(), FreePort(), "127.0.0.1", {}});
    window->Edit1->setText(QString::fromStdString(send));
    window.Destroy();
    QCOMPARE(ReadFile(program.ConfigPath()), "[FOLDER]\r\nSEND=" + send + "\r\nREC=\r\n");

    // And the next start reads them back.
    WindowUnderTest next(WindowSetup{program.Dir(), FreePort(), "127.0.0.1", {}});
    QCOMPARE(next->Edit1->text(), QString::fromStdString(send));
    QCOMPARE(next->Edit3->text(), QString());
  }

  // config.ini cannot be written: the error is shown and the window still goes.
  void saveFailureIsShownAndExitGoesOn() {
    const ProgramFolder program;
    program.MakeFolder("config.ini");
    WindowUnderTest window(WindowSetup{program.Dir(), FreePort(), "127.0.0.1", {}});
    const size_t shownAtStart = window.messages.size();
    window.Destroy();
    QCOMPARE(window.messages.size(), shownAtStart + 1);
    QCOMPARE(window.messages.back().icon, QMessageBox::Critical);
    QVERIFY(!window.messages.back().text.isEmpty());
  }
};

QTEST_MAIN(FoldersTest)
#include "folders_test.moc"
