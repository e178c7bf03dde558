#pragma once

#include <QFrame>
#include <QString>

class QLabel;

namespace quillbox::ui {

class DockLayout;

enum class InnerBevel { None, Lowered };

// A panel as the window uses it: a raised 1-pixel outer bevel, optionally a sunken inner one
// inside it, and either a centred text or docked children, never both.
class TPanel : public QFrame {
 public:
  TPanel(const QString& objectName, InnerBevel inner, QWidget* parent = nullptr);

  // Where children go: inside both bevels.
  DockLayout& Children() { return *children_; }
  QWidget& Body() { return *body_; }

  void SetText(const QString& text);
  QString Text() const;
  void SetTextFont(const QFont& font);
  QFont TextFont() const;
  void SetBackground(const QColor& colour);
  QColor Background() const;
  // Both the light and the dark edge of every bevel, so the bevels draw as a flat coloured line.
  void SetBevelColour(const QColor& colour);

 private:
  QWidget* body_;
  DockLayout* children_;
  QLabel* caption_ = nullptr;
};

}  // namespace quillbox::ui
