#include "ui/activity_list.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <algorithm>

namespace quillbox::ui {

TListBox::TListBox(QWidget* parent) : QListWidget(parent) {
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

void TListBox::Append(const QString& line) {
  addItem(line);
  // Only the new line is measured: appending stays cheap however long the log grows.
  const int wanted = fontMetrics().horizontalAdvance(line) + kExtentMargin;
  if (scrollWidth_ < wanted) {
    scrollWidth_ = wanted;
    updateGeometries();
  }
  scrollToItem(item(count() - 1), QAbstractItemView::PositionAtTop);
}

void TListBox::updateGeometries() {
  QListWidget::updateGeometries();
  QScrollBar* bar = horizontalScrollBar();
  bar->setRange(0, std::max(0, scrollWidth_ - viewport()->width()));
  bar->setPageStep(viewport()->width());
}

}  // namespace quillbox::ui
