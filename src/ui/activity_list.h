#pragma once

#include <QListWidget>

namespace quillbox::ui {

// The activity log list: its horizontal scroll extent is set by the lines appended to it and
// only ever grows, so the view does not jump sideways when long lines are cleared.
class TListBox : public QListWidget {
 public:
  explicit TListBox(QWidget* parent = nullptr);

  // Appends the line, widens the extent to fit it, scrolls it into view; selects nothing.
  void Append(const QString& line);
  int ScrollWidth() const { return scrollWidth_; }

 protected:
  void updateGeometries() override;

 private:
  static constexpr int kExtentMargin = 20;
  int scrollWidth_ = 0;
};

}  // namespace quillbox::ui
