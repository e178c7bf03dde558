#pragma once

#include <QLayout>
#include <QList>

namespace quillbox::ui {

enum class Dock { Top, Bottom, Left, Right, Fill };

// Places children the way the window's layout is described: top and bottom children first, in
// the order added, then left and right ones, and the fill child takes what is left. A docked
// child keeps its given height (top, bottom) or width (left, right).
class DockLayout : public QLayout {
 public:
  explicit DockLayout(QWidget* parent);
  ~DockLayout() override;

  void AddWidget(QWidget* widget, Dock dock, int extent = 0);

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(entries_.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override { return {0, 0}; }
  void setGeometry(const QRect& rect) override;

 private:
  struct Entry {
    QLayoutItem* item;
    Dock dock;
    int extent;
  };
  QList<Entry> entries_;
};

}  // namespace quillbox::ui
