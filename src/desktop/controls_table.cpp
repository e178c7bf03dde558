/*
 * Holds the main window's control table and turns it into rectangles for a given size and pixel
 * density. Rows are in ControlId order, so Spec finds a row by indexing with its id.
 * LayOutMainWindow hands the client area to PlaceChildren, which docks each control into what is
 * still free under its parent and recurses into every panel inside its bevels, scaling all extents
 * with ScaleToDpi.
 */
#include "desktop/controls_table.h"

#include <algorithm>
#include <stdexcept>

namespace quillbox::desktop {

namespace {

using enum ControlId;
using K = ControlKind;
using D = Dock;
constexpr InnerBevel kLowered = InnerBevel::Lowered;
constexpr InnerBevel kFlat = InnerBevel::None;

}  // namespace

// Rows leave their trailing fields at the defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// clang-format off
const std::array<ControlSpec, kControlCount> kMainWindowControls{{
  {Panel1, "Panel1", K::Panel, Window, D::Bottom, 23,
   "共有先端末のブラウザに共有アドレスを入力または、ＱＲコードを読み取り < QBX：Quillbox >に接続",
   kLowered},
  {Panel2, "Panel2", K::Panel, Window, D::Top, 26, "", kFlat},
  {Panel5, "Panel5", K::Panel, Panel2, D::Left, 111, "共有アドレス", kLowered, FontRole::A},
  {Edit2, "Edit2", K::ReadOnlyEdit, Panel2, D::Fill, 0, "", kFlat, FontRole::B, kSkyBlue},
  // "実行中" is replaced during creation and never shown.
  {Panel3, "Panel3", K::Panel, Panel2, D::Right, 81, "実行中", kLowered, FontRole::C, kRed},
  {Panel4, "Panel4", K::Panel, Window, D::Top, 56, "", kFlat},
  {Panel9, "Panel9", K::Panel, Panel4, D::Top, 27, "", kLowered},
  {Edit1, "Edit1", K::Edit, Panel9, D::Fill, 0, "", kFlat, FontRole::Default, kSilver},
  {Button3, "Button3", K::Button, Panel9, D::Right, 78, "送信フォルダ"},
  {Panel11, "Panel11", K::Panel, Panel9, D::Left, 110, "QBX→端末", kLowered, FontRole::A},
  {Panel10, "Panel10", K::Panel, Panel4, D::Fill, 0, "", kLowered},
  {Edit3, "Edit3", K::Edit, Panel10, D::Fill, 0, "", kFlat, FontRole::Default, kSilver},
  {Button4, "Button4", K::Button, Panel10, D::Right, 78, "受信フォルダ"},
  {Panel12, "Panel12", K::Panel, Panel10, D::Left, 110, "QBX←端末", kLowered, FontRole::A},
  {ListBox1, "ListBox1", K::ListBox, Window, D::Fill, 0, "", kFlat, FontRole::Default, kSilver,
   std::nullopt, true},
  {Panel7, "Panel7", K::Panel, Window, D::Left, 112, "", kFlat, FontRole::Default, std::nullopt,
   kSkyBlue},
  {Image1, "Image1", K::Picture, Panel7, D::Fill, 0, ""},
  {Panel8, "Panel8", K::Panel, Panel7, D::Bottom, 23, "共有アドレスQR", kLowered,
   FontRole::Default, std::nullopt, kSkyBlue},
  {Panel6, "Panel6", K::Panel, Window, D::Right, 82, "", kFlat, FontRole::Default, std::nullopt,
   kSkyBlue},
  {Button2, "Button2", K::Button, Panel6, D::Fill, 0, "終了", kFlat, FontRole::Default,
   std::nullopt, std::nullopt, true},
  {Button1, "Button1", K::Button, Panel6, D::Top, 27, "リスト初期化", kFlat, FontRole::Default,
   std::nullopt, std::nullopt, true},
}};
// clang-format on
#pragma GCC diagnostic pop

const ControlSpec& Spec(ControlId id) {
  const auto index = static_cast<std::size_t>(id);
  // Window, whose value equals kControlCount, has no row and throws here.
  if (index >= kControlCount) throw std::out_of_range("not a control");
  return kMainWindowControls[index];
}

int ScaleToDpi(int length, int dpi) {
  // Adding 48, half of 96, rounds to the nearest pixel: 23 at 144 dpi gives (3312 + 48) / 96 = 35.
  return (length * dpi + 48) / 96;
}

int PanelBorder(InnerBevel inner, int dpi) {
  // At 144 dpi a lowered panel's border is 3 pixels and a flat one's is 2.
  return ScaleToDpi(inner == InnerBevel::Lowered ? 2 : 1, dpi);
}

namespace {

// Places the children of one parent inside free (in the parent's coordinates).
void PlaceChildren(ControlId parent, Rect free, int dpi, std::array<Rect, kControlCount>& out) {
  // Each pass scans the whole table for this parent's rows whose dock the filter accepts; free is
  // captured by reference, so each docked control shrinks what the next one gets.
  const auto place = [&](auto wanted) {
    for (const ControlSpec& spec : kMainWindowControls) {
      if (spec.parent != parent || !wanted(spec.dock)) continue;
      Rect area = free;
      const int extent = ScaleToDpi(spec.extent, dpi);
      switch (spec.dock) {
        case Dock::Top:
          // Clamped to what is left, so a window that is too small gives later controls zero size
          // instead of negative.
          area.height = std::min(extent, free.height);
          free.top += area.height;
          free.height -= area.height;
          break;
        case Dock::Bottom:
          area.height = std::min(extent, free.height);
          area.top = free.top + free.height - area.height;
          free.height -= area.height;
          break;
        case Dock::Left:
          area.width = std::min(extent, free.width);
          free.left += area.width;
          free.width -= area.width;
          break;
        case Dock::Right:
          area.width = std::min(extent, free.width);
          area.left = free.left + free.width - area.width;
          free.width -= area.width;
          break;
        // Fill takes everything still free; each parent in the table has exactly one fill row.
        case Dock::Fill:
          break;
      }
      out[static_cast<std::size_t>(spec.id)] = area;
      // Children's rectangles start at (border, border) in the panel's own coordinates; max keeps
      // a panel narrower than its borders from giving negative sizes.
      if (spec.kind == ControlKind::Panel) {
        const int border = PanelBorder(spec.innerBevel, dpi);
        PlaceChildren(spec.id,
                      Rect{border, border, std::max(0, area.width - 2 * border),
                           std::max(0, area.height - 2 * border)},
                      dpi, out);
      }
    }
  };
  // At 710 x 243 and 96 dpi, the window's top and bottom controls leave top 82 and height 138;
  // Panel7 takes the left 112 and Panel6 starts at 628, so ListBox1 fills {112, 82, 516, 138}.
  place([](Dock dock) { return dock == Dock::Top || dock == Dock::Bottom; });
  place([](Dock dock) { return dock == Dock::Left || dock == Dock::Right; });
  place([](Dock dock) { return dock == Dock::Fill; });
}

}  // namespace

std::array<Rect, kControlCount> LayOutMainWindow(int clientWidth, int clientHeight, int dpi) {
  std::array<Rect, kControlCount> rects{};
  PlaceChildren(ControlId::Window, Rect{0, 0, clientWidth, clientHeight}, dpi, rects);
  return rects;
}

}  // namespace quillbox::desktop
