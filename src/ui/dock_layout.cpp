/*
 * Lays out children in three passes over the entries, in the order they were added: top and bottom
 * first, then left and right, then fill. Each docked child cuts its extent off the free rectangle
 * that remains. The layout owns its QLayoutItems and deletes them when destroyed. sizeHint is the
 * parent's current size and minimumSize is zero, so the layout never makes the window grow.
 */
#include "ui/dock_layout.h"

#include <QWidget>
#include <QWidgetItem>
#include <algorithm>

namespace quillbox::ui {

DockLayout::DockLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
}

DockLayout::~DockLayout() {
  for (const Entry& entry : entries_) delete entry.item;
}

void DockLayout::AddWidget(QWidget* widget, Dock dock, int extent) {
  addChildWidget(widget);
  entries_.append(Entry{new QWidgetItem(widget), dock, extent});
  invalidate();
}

void DockLayout::addItem(QLayoutItem* item) {
  // Items added through Qt's generic path fill the remaining space and have no extent.
  entries_.append(Entry{item, Dock::Fill, 0});
}

QLayoutItem* DockLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? entries_[index].item : nullptr;
}

QLayoutItem* DockLayout::takeAt(int index) {
  // An out-of-range index takes nothing and returns null.
  if (index < 0 || index >= count()) return nullptr;
  return entries_.takeAt(index).item;
}

QSize DockLayout::sizeHint() const {
  const QWidget* owner = parentWidget();
  return owner != nullptr ? owner->size() : QSize();
}

void DockLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  QRect free = contentsRect();
  const auto place = [&](bool (*wanted)(Dock)) {
    for (const Entry& entry : entries_) {
      if (!wanted(entry.dock)) continue;
      QRect area = free;
      switch (entry.dock) {
        case Dock::Top:
          // The extent is clamped to what remains. A 40-pixel top child in a 30-pixel free area
          // gets 30 and leaves a free height of 0.
          area.setHeight(std::min(entry.extent, free.height()));
          free.setTop(area.bottom() + 1);
          break;
        case Dock::Bottom:
          // Counts up from the free bottom edge. A free bottom of 99 with extent 20 gives an area
          // from 80 to 99 and a new free bottom of 79.
          area.setTop(free.bottom() + 1 - std::min(entry.extent, free.height()));
          free.setBottom(area.top() - 1);
          break;
        case Dock::Left:
          area.setWidth(std::min(entry.extent, free.width()));
          free.setLeft(area.right() + 1);
          break;
        case Dock::Right:
          area.setLeft(free.right() + 1 - std::min(entry.extent, free.width()));
          free.setRight(area.left() - 1);
          break;
        // A fill child takes the whole free rectangle, so several fill children overlap it.
        case Dock::Fill:
          break;
      }
      // Straight onto the widget: the description's sizes win over the style's size hints.
      if (QWidget* widget = entry.item->widget()) {
        widget->setGeometry(area);
      } else {
        entry.item->setGeometry(area);
      }
    }
  };
  place([](Dock dock) { return dock == Dock::Top || dock == Dock::Bottom; });
  place([](Dock dock) { return dock == Dock::Left || dock == Dock::Right; });
  place([](Dock dock) { return dock == Dock::Fill; });
}

}  // namespace quillbox::ui
