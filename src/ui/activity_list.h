#pragma once

#include <QListWidget>

namespace quillbox::ui {

class ExtentDelegate;

// The activity log list. Its horizontal scroll extent is set from outside (the window's logic
// widens it to fit each new line and never narrows it); every line is laid out at that width,
// which also spares the view from measuring each line.
class TListBox : public QListWidget {
 public:
  explicit TListBox(QWidget* parent = nullptr);

  int ScrollWidth() const;
  void SetScrollWidth(int width);
  // The last line becomes the first visible one, as far as the list scrolls; selects nothing.
  void ShowLastAtTop();

 private:
  ExtentDelegate* delegate_;
};

}  // namespace quillbox::ui
