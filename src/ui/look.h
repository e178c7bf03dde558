#pragma once

#include <QColor>
#include <QFont>

#include "desktop/look.h"

namespace quillbox::ui {

inline QColor ToQColor(desktop::Rgb colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

// The main window's palette (desktop/look.h) as Qt colours.
inline const QColor kSilver = ToQColor(desktop::kSilver);
inline const QColor kWhite = ToQColor(desktop::kWhite);
inline const QColor kSkyBlue = ToQColor(desktop::kSkyBlue);
inline const QColor kRed = ToQColor(desktop::kRed);
inline const QColor kLime = ToQColor(desktop::kLime);

// Label font: "ＭＳ 明朝" where installed, else a Japanese fixed-pitch Mincho; 13 px.
QFont FontA();
// Share address font: as FontA, 15 px, bold.
QFont FontB();
// Running indicator font: the default face, 13 px.
QFont FontC();
// Status line font: the default size in one face that has both its Japanese and its ASCII
// brackets (as FontA), so that "<" and ">" look alike: with the default face the Japanese
// before "<" draws it from the Mincho fallback, where it looks like "く".
QFont FontStatusLine();

}  // namespace quillbox::ui
