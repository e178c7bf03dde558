#pragma once

#include "desktop/controls_table.h"

namespace quillbox::test {

// The size every control of the main window is drawn at, width × height at 96 dpi: what the
// shared layout gives and what each window shows.
struct ControlSize {
  desktop::ControlId id;
  int width;
  int height;
};

// clang-format off
inline constexpr ControlSize kControlSizesAt96Dpi[] = {
    {desktop::ControlId::Panel1, 710, 23},   {desktop::ControlId::Panel2, 710, 26},
    {desktop::ControlId::Panel5, 111, 24},   {desktop::ControlId::Edit2, 516, 24},
    {desktop::ControlId::Panel3, 81, 24},    {desktop::ControlId::Panel4, 710, 56},
    {desktop::ControlId::Panel9, 708, 27},   {desktop::ControlId::Edit1, 516, 23},
    {desktop::ControlId::Button3, 78, 23},   {desktop::ControlId::Panel11, 110, 23},
    {desktop::ControlId::Panel10, 708, 27},  {desktop::ControlId::Edit3, 516, 23},
    {desktop::ControlId::Button4, 78, 23},   {desktop::ControlId::Panel12, 110, 23},
    {desktop::ControlId::ListBox1, 516, 138}, {desktop::ControlId::Panel7, 112, 138},
    {desktop::ControlId::Image1, 110, 113},  {desktop::ControlId::Panel8, 110, 23},
    {desktop::ControlId::Panel6, 82, 138},   {desktop::ControlId::Button2, 80, 109},
    {desktop::ControlId::Button1, 80, 27},
};
// clang-format on

}  // namespace quillbox::test
