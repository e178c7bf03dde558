// The start-up sequence: main window first, then the splash, which hands over after 2000 ms.
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "app/splash_window.h"
#include "window_fixture.h"

using namespace quillbox;
using namespace quillbox::test;

class SplashTest : public QObject {
  Q_OBJECT

 private slots:
  void splashWindow() {
    QWidget mainWindow;
    ui::TForm2 splash(mainWindow);
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.size(), QSize(292, 252));
    QCOMPARE(splash.minimumSize(), splash.maximumSize());
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(splash.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY((splash.geometry().center() - screenCentre).manhattanLength() <= 2);
    QCOMPARE(splash.Image1->geometry(), QRect(0, 0, 292, 252));
    QVERIFY(splash.Image1->hasScaledContents());
    const QImage picture = splash.Image1->pixmap().toImage();
    QCOMPARE(picture.size(), QSize(1024, 1024));
    QVERIFY(!picture.hasAlphaChannel());
    QCOMPARE(splash.Timer1->interval(), 2000);
    QVERIFY(splash.Timer1->isActive());
  }

  // The whole hand-over with the real main window: hidden by its first show, shown by the
  // timer, which fires once; the splash is closed, not destroyed.
  void timerShowsMainWindowOnce() {
    const ProgramFolder program;
    WindowUnderTest window(WindowSetup{program.Dir(), FreePort(), "", {}});
    ui::TForm2 splash(*window);
    QSignalSpy fired(splash.Timer1, &QTimer::timeout);
    window->show();  // the event loop's first act
    QVERIFY(!window->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 10000);
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.Timer1->isActive());
    QCOMPARE(fired.count(), 1);
    QVERIFY(window->isVisible());
  }
};

QTEST_MAIN(SplashTest)
#include "splash_test.moc"
