#include "ui/look.h"

#include <QApplication>
#include <QStringList>

namespace quillbox::ui {

namespace {

void SetMinchoFamilies(QFont& font) {
  // Debian has no "ＭＳ 明朝"; IPAMincho has the same metrics class and Japanese coverage.
  font.setFamilies(QStringList{QStringLiteral("ＭＳ 明朝"), QStringLiteral("IPAMincho")});
}

QFont Mincho(int pixelSize) {
  QFont font;
  SetMinchoFamilies(font);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

QFont FontA() {
  return Mincho(13);
}

QFont FontB() {
  QFont font = Mincho(15);
  font.setBold(true);
  return font;
}

QFont FontC() {
  QFont font = QApplication::font();
  font.setPixelSize(13);
  return font;
}

QFont FontStatusLine() {
  QFont font = QApplication::font();
  SetMinchoFamilies(font);
  return font;
}

}  // namespace quillbox::ui
