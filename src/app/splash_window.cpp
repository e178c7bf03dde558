/*
 * Builds the borderless, always-on-top splash at 292 by 252, centres it on the primary screen's
 * available area, fills it with the scaled splash picture and shows it at once. The 2000 ms timer
 * started in FormCreate then shows the main window and closes the splash.
 */
#include "app/splash_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace quillbox::ui {

TForm2::TForm2(QWidget& mainWindow, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      Image1(new QLabel(this)),
      Timer1(new QTimer(this)),
      mainWindow_(mainWindow) {
  setObjectName(QStringLiteral("Form2"));
  setFixedSize(292, 252);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Moving by the difference of the two centres puts the window's centre on the screen's.
    move(screen->availableGeometry().center() - rect().center());
  }
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(rect());
  Image1->setScaledContents(true);
  Image1->setPixmap(QPixmap(QStringLiteral(":/quillbox/splash.png")));
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(2000);
  connect(Timer1, &QTimer::timeout, this, &TForm2::Timer1Timer);
  FormCreate();
  show();
}

void TForm2::FormCreate() {
  Timer1->setInterval(2000);
  Timer1->start();
}

void TForm2::Timer1Timer() {
  Timer1->stop();  // fires once
  mainWindow_.show();
  close();
}

}  // namespace quillbox::ui
