#pragma once

#include <QListWidget>

namespace quillbox::ui {

class ExtentDelegate;

// The activity log list. Its horizontal scroll extent is set by the lines appended to it and only
// ever grows, so the view does not jump sideways when long lines are cleared; every line is laid
// out at that width, which also spares the view from measuring each line.
class TListBox : public QListWidget {
 public:
  explicit TListBox(QWidget* parent = nullptr);

  // Appends the line, widens the extent to fit it, scrolls it into view; selects nothing.
  void Append(const QString& line);
  int ScrollWidth() const;

 private:
  static constexpr int kExtentMargin = 20;
  ExtentDelegate* delegate_;
};

}  // namespace quillbox::ui
