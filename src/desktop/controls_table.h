#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "desktop/look.h"

namespace quillbox::desktop {

// The main window's controls, in the order they are created; each window toolkit builds its
// controls from this one table and places them with LayOutMainWindow.
enum class ControlId {
  Panel1,
  Panel2,
  Panel5,
  Edit2,
  Panel3,
  Panel4,
  Panel9,
  Edit1,
  Button3,
  Panel11,
  Panel10,
  Edit3,
  Button4,
  Panel12,
  ListBox1,
  Panel7,
  Image1,
  Panel8,
  Panel6,
  Button2,
  Button1,
  Window,  // the window's client area, as a parent
};
inline constexpr std::size_t kControlCount = 21;

enum class ControlKind { Panel, Edit, ReadOnlyEdit, Button, ListBox, Picture };
enum class Dock { Top, Bottom, Left, Right, Fill };
enum class InnerBevel { None, Lowered };
// A: "ＭＳ 明朝" 13 px fixed pitch; B: the same 15 px bold; C: the default face 13 px;
// Default: the toolkit's interface font.
enum class FontRole { Default, A, B, C };

struct ControlSpec {
  ControlId id;
  std::string_view name;  // "Panel1", ...
  ControlKind kind;
  ControlId parent;
  Dock dock;
  int extent;             // height (top, bottom) or width (left, right) at 96 dpi; 0 for fill
  std::string_view text;  // UTF-8; empty for none
  InnerBevel innerBevel = InnerBevel::None;
  FontRole font = FontRole::Default;
  std::optional<Rgb> background;   // none: the toolkit's own
  std::optional<Rgb> bevelColour;  // none: the toolkit's light and dark edges
  bool tabStop = false;            // Tab moves between ListBox1, Button2, Button1
};

extern const std::array<ControlSpec, kControlCount> kMainWindowControls;

const ControlSpec& Spec(ControlId id);

// The client area at 96 dpi.
inline constexpr int kMainWindowWidth = 710;
inline constexpr int kMainWindowHeight = 243;
inline constexpr int kSplashWidth = 292;
inline constexpr int kSplashHeight = 252;
inline constexpr const char* kWindowCaption = "Quillbox";

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Rect&) const = default;
};

// A length at 96 dpi scaled to dpi, rounded to the nearest pixel.
int ScaleToDpi(int length, int dpi);

// Where children go inside a panel: inside its raised outer bevel (1 px) and, when it has one,
// its lowered inner bevel (1 px more), scaled to dpi.
int PanelBorder(InnerBevel inner, int dpi);

// Every control's rectangle relative to its parent's client area (a panel's client area is its
// whole rectangle; children sit inside its bevels), for a window of clientWidth x clientHeight at
// dpi. Under one parent, top and bottom controls are placed first in table order, then left and
// right ones, and the fill control takes the rest. Indexed like kMainWindowControls.
std::array<Rect, kControlCount> LayOutMainWindow(int clientWidth, int clientHeight, int dpi);

}  // namespace quillbox::desktop
