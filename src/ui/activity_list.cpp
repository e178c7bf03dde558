/*
 * Implements the log list with a delegate that gives every row the width set through
 * SetScrollWidth. The list's horizontal extent therefore follows that value, not the text of each
 * line.
 */
#include "ui/activity_list.h"

#include <QStyledItemDelegate>

namespace quillbox::ui {

// Every line as wide as the extent, as high as the font makes it.
class ExtentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // The style still computes the height; only the width is replaced, and it stays 0 until
    // SetScrollWidth is called.
    size.setWidth(width);
    return size;
  }

  int width = 0;
};

TListBox::TListBox(QWidget* parent) : QListWidget(parent), delegate_(new ExtentDelegate(this)) {
  setItemDelegate(delegate_);
  setUniformItemSizes(true);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

int TListBox::ScrollWidth() const {
  return delegate_->width;
}

void TListBox::SetScrollWidth(int width) {
  delegate_->width = width;
  // Re-lays out the items so the new row width becomes the scroll extent at once.
  doItemsLayout();
}

void TListBox::ShowLastAtTop() {
  // Does nothing on an empty list.
  if (count() > 0) scrollToItem(item(count() - 1), QAbstractItemView::PositionAtTop);
}

}  // namespace quillbox::ui
