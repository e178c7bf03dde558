#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace quillbox::ui {

// The splash: our artwork, borderless and on top, for 2000 ms from its creation; then it shows
// the main window and closes itself (hidden, not freed).
class TForm2 : public QWidget {
 public:
  explicit TForm2(QWidget& mainWindow, QWidget* parent = nullptr);

  QLabel* Image1;
  QTimer* Timer1;

  void Timer1Timer();

 private:
  void FormCreate();

  QWidget& mainWindow_;
};

}  // namespace quillbox::ui
