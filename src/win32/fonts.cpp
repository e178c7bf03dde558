/*
 * Builds the GDI fonts for one dpi: the interface font comes from the system's non-client metrics,
 * and WindowFonts makes four fonts from it and from Mincho descriptions and hands them out by
 * role.
 */
#include "win32/fonts.h"

#include <cwchar>

#include "win32/win32_error.h"

namespace quillbox::win32 {

namespace {

constexpr wchar_t kMincho[] = L"ＭＳ 明朝";

UniqueFont MakeFont(const LOGFONTW& font) {
  HFONT made = CreateFontIndirectW(&font);
  if (made == nullptr) throw Win32Error("create a font");
  return UniqueFont(made);
}

LOGFONTW Mincho(int pixels, LONG weight, int dpi) {
  LOGFONTW font{};
  font.lfHeight = -desktop::ScaleToDpi(pixels, dpi);  // character height, not cell height
  font.lfWeight = weight;
  font.lfCharSet = SHIFTJIS_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
  // At most LF_FACESIZE - 1 characters go into the zeroed array, so the face name stays
  // terminated.
  wcsncpy(font.lfFaceName, kMincho, LF_FACESIZE - 1);
  return font;
}

}  // namespace

LOGFONTW InterfaceFont(int dpi) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0,
                                  static_cast<UINT>(dpi))) {
    throw Win32Error("read the interface font");
  }
  return metrics.lfMessageFont;
}

WindowFonts::WindowFonts(int dpi) {
  const LOGFONTW interfaceFont = InterfaceFont(dpi);
  default_ = MakeFont(interfaceFont);
  a_ = MakeFont(Mincho(13, FW_NORMAL, dpi));
  b_ = MakeFont(Mincho(15, FW_BOLD, dpi));
  // C starts from the interface face, so it keeps that typeface but takes a fixed 13-px height and
  // the Japanese character set.
  LOGFONTW c = interfaceFont;
  c.lfHeight = -desktop::ScaleToDpi(13, dpi);
  // Zero lets the font mapper choose the width for the new height, instead of keeping the width
  // that suited the interface font's height.
  c.lfWidth = 0;
  c.lfCharSet = SHIFTJIS_CHARSET;
  c_ = MakeFont(c);
}

HFONT WindowFonts::Get(desktop::FontRole role) const {
  switch (role) {
    case desktop::FontRole::A:
      return a_.Get();
    case desktop::FontRole::B:
      return b_.Get();
    case desktop::FontRole::C:
      return c_.Get();
    case desktop::FontRole::Default:
      // Default, and any role not listed, leaves the switch and gets the interface font.
      break;
  }
  return default_.Get();
}

}  // namespace quillbox::win32
