/*
 * Builds a panel as a raised frame whose body is either the frame itself or a sunken inner frame
 * filling it. The caption label and any children go into the body through its DockLayout. SetText
 * creates the caption on first use, and colours are applied by changing palette roles.
 */
#include "ui/panel.h"

#include <QLabel>
#include <QPalette>

#include "ui/dock_layout.h"

namespace quillbox::ui {

TPanel::TPanel(const QString& objectName, InnerBevel inner, QWidget* parent)
    : QFrame(parent), body_(this) {
  setObjectName(objectName);
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  if (inner == InnerBevel::Lowered) {
    auto* innerFrame = new QFrame(this);
    innerFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    innerFrame->setLineWidth(1);
    (new DockLayout(this))->AddWidget(innerFrame, Dock::Fill);
    body_ = innerFrame;
  }
  // With no inner bevel, body_ is still this, so the layout sits on the panel itself.
  children_ = new DockLayout(body_);
}

void TPanel::SetText(const QString& text) {
  if (caption_ == nullptr) {
    caption_ = new QLabel(body_);
    caption_->setAlignment(Qt::AlignCenter);
    // The caption fills the body, so docked children added as well would overlap it.
    children_->AddWidget(caption_, Dock::Fill);
  }
  caption_->setText(text);
}

QString TPanel::Text() const {
  return caption_ != nullptr ? caption_->text() : QString();
}

void TPanel::SetTextFont(const QFont& font) {
  // Has no effect before SetText has made the caption.
  if (caption_ != nullptr) caption_->setFont(font);
}

QFont TPanel::TextFont() const {
  return caption_ != nullptr ? caption_->font() : font();
}

void TPanel::SetBackground(const QColor& colour) {
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colour);
  setPalette(colours);
  // Without auto fill, the Window colour is not painted behind the panel.
  setAutoFillBackground(true);
}

QColor TPanel::Background() const {
  return palette().color(QPalette::Window);
}

void TPanel::SetBevelColour(const QColor& colour) {
  QPalette colours = palette();
  colours.setColor(QPalette::Light, colour);
  // Setting both edge roles to one colour removes the raised and sunken shading.
  colours.setColor(QPalette::Dark, colour);
  setPalette(colours);
}

}  // namespace quillbox::ui
