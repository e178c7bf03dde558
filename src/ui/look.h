#pragma once

#include <QColor>
#include <QFont>

namespace quillbox::ui {

// The main window's palette, as red, green, blue.
inline const QColor kSilver{192, 192, 192};
inline const QColor kWhite{255, 255, 255};  // a folder field the start-up check rejected
inline const QColor kSkyBlue{166, 202, 240};
inline const QColor kRed{255, 0, 0};
inline const QColor kLime{0, 255, 0};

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
