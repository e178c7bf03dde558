#pragma once

#include <cstdint>
#include <string_view>

namespace quillbox::desktop {

struct Rgb {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  bool operator==(const Rgb&) const = default;
};

// The main window's palette.
inline constexpr Rgb kSilver{192, 192, 192};   // the folder fields, the activity log
inline constexpr Rgb kWhite{255, 255, 255};    // a folder field the start-up check rejected
inline constexpr Rgb kSkyBlue{166, 202, 240};  // the share address; the bevels of the side panels
inline constexpr Rgb kRed{255, 0, 0};          // the indicator while the server is stopped
inline constexpr Rgb kLime{0, 255, 0};         // the indicator while the server runs

// The running indicator (Panel3): its text and background.
struct Indicator {
  std::string_view text;  // UTF-8
  Rgb background;
  bool operator==(const Indicator&) const = default;
};

inline constexpr Indicator kStopped{"停止中", kRed};
inline constexpr Indicator kRunning{"動作中", kLime};

}  // namespace quillbox::desktop
