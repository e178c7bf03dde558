// The main window's controls table and its dock layout, shared by the Qt and the Win32 window.
#include "desktop/controls_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "controls_sizes.h"

namespace quillbox::desktop {
namespace {

// Each listed size is checked at 96 dpi, and the set of names shows that the list covers
// kControlCount distinct controls.
TEST(ControlsTable, LaysOutEveryControlAtItsSizeAt96Dpi) {
  const auto rects = LayOutMainWindow(kMainWindowWidth, kMainWindowHeight, 96);
  std::set<std::string_view> names;
  for (const test::ControlSize& expected : test::kControlSizesAt96Dpi) {
    const ControlSpec& spec = Spec(expected.id);
    names.insert(spec.name);
    const Rect& rect = rects[static_cast<std::size_t>(expected.id)];
    EXPECT_EQ(rect.width, expected.width) << spec.name;
    EXPECT_EQ(rect.height, expected.height) << spec.name;
  }
  EXPECT_EQ(names.size(), kControlCount);
}

TEST(ControlsTable, PlacesRowsAndColumnsWhereTheyBelong) {
  const auto rects = LayOutMainWindow(kMainWindowWidth, kMainWindowHeight, 96);
  const auto at = [&](ControlId id) { return rects[static_cast<std::size_t>(id)]; };
  // Rects read {left, top, width, height}: rows stack downwards, with Panel4 at 26 below Panel2,
  // the middle row at 26 + 56 = 82 and Panel1 at 82 + 138 = 220.
  EXPECT_EQ(at(ControlId::Panel2), (Rect{0, 0, 710, 26}));
  EXPECT_EQ(at(ControlId::Panel4), (Rect{0, 26, 710, 56}));
  EXPECT_EQ(at(ControlId::Panel1), (Rect{0, 220, 710, 23}));
  EXPECT_EQ(at(ControlId::Panel7), (Rect{0, 82, 112, 138}));
  // Across the middle row, ListBox1 starts after Panel7's 112 px and Panel6 at 112 + 516 = 628,
  // ending at the window's 710.
  EXPECT_EQ(at(ControlId::ListBox1), (Rect{112, 82, 516, 138}));
  EXPECT_EQ(at(ControlId::Panel6), (Rect{628, 82, 82, 138}));
  // Inside a panel: 1 px of raised bevel, 1 more where a lowered inner bevel is drawn.
  EXPECT_EQ(at(ControlId::Panel5), (Rect{1, 1, 111, 24}));
  EXPECT_EQ(at(ControlId::Panel3), (Rect{628, 1, 81, 24}));
  EXPECT_EQ(at(ControlId::Panel11), (Rect{2, 2, 110, 23}));
  EXPECT_EQ(at(ControlId::Edit1), (Rect{112, 2, 516, 23}));
  EXPECT_EQ(at(ControlId::Button3), (Rect{628, 2, 78, 23}));
  EXPECT_EQ(at(ControlId::Panel10), (Rect{1, 28, 708, 27}));
  EXPECT_EQ(at(ControlId::Image1), (Rect{1, 1, 110, 113}));
  EXPECT_EQ(at(ControlId::Panel8), (Rect{1, 114, 110, 23}));
  EXPECT_EQ(at(ControlId::Button1), (Rect{1, 1, 80, 27}));
  EXPECT_EQ(at(ControlId::Button2), (Rect{1, 28, 80, 109}));
}

TEST(ControlsTable, ScalesWithThePixelDensity) {
  const auto base = LayOutMainWindow(kMainWindowWidth, kMainWindowHeight, 96);
  // At 120 dpi the factor is 1.25, so 710 becomes 887.5 and rounding each extent on its own can
  // put an edge a pixel off; 192 dpi doubles exactly.
  for (const int dpi : {120, 144, 192}) {
    SCOPED_TRACE(dpi);
    const auto scaled = LayOutMainWindow(ScaleToDpi(kMainWindowWidth, dpi),
                                         ScaleToDpi(kMainWindowHeight, dpi), dpi);
    for (std::size_t i = 0; i < kControlCount; ++i) {
      // Within a pixel of the exact scale (each extent is rounded on its own); exact at 2x.
      const int slack = dpi == 192 ? 0 : 2;
      EXPECT_NEAR(scaled[i].width, base[i].width * dpi / 96.0, slack)
          << kMainWindowControls[i].name;
      EXPECT_NEAR(scaled[i].height, base[i].height * dpi / 96.0, slack)
          << kMainWindowControls[i].name;
      EXPECT_NEAR(scaled[i].left, base[i].left * dpi / 96.0, slack) << kMainWindowControls[i].name;
      EXPECT_NEAR(scaled[i].top, base[i].top * dpi / 96.0, slack) << kMainWindowControls[i].name;
    }
  }
}

TEST(ControlsTable, OnlyTheListAndTheTwoRightButtonsAreTabStops) {
  std::vector<std::string_view> stops;
  for (const ControlSpec& spec : kMainWindowControls) {
    if (spec.tabStop) stops.push_back(spec.name);
  }
  // The comparison is of vectors, so the table order of the tab stops is checked too.
  EXPECT_EQ(stops, (std::vector<std::string_view>{"ListBox1", "Button2", "Button1"}));
}

}  // namespace
}  // namespace quillbox::desktop
