/*
 * Implements the panel control class. Each panel keeps a PanelState, reached through
 * GWLP_USERDATA, that holds its look and the font it was given. PanelProc draws the whole panel
 * from that state on WM_PAINT, repaints on text and font changes, and passes its children's
 * notifications on to the top-level window. SetPanelBackground and PanelBackground change and read
 * the same state from outside.
 */
#include "win32/panel_window.h"

#include <memory>
#include <string>

#include "win32/colours.h"
#include "win32/win32_error.h"
#include "win32/window_class.h"
#include "win32/window_ids.h"

namespace quillbox::win32 {

namespace {

struct PanelState {
  explicit PanelState(const PanelLook& given) : look(given) {}
  PanelLook look;
  // Set by WM_SETFONT; when null, the text is drawn in the stock GUI font.
  HFONT font = nullptr;
};

PanelState* StateOf(HWND window) {
  return reinterpret_cast<PanelState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// One 1-px bevel around rect: topLeft on the top and left edges, bottomRight on the others.
void DrawBevel(HDC dc, const RECT& rect, COLORREF topLeft, COLORREF bottomRight) {
  const auto line = [dc](int left, int top, int right, int bottom, COLORREF colour) {
    SetBkColor(dc, colour);
    const RECT edge{left, top, right, bottom};
    // ETO_OPAQUE with no text fills edge with the background colour, a solid fill that needs no
    // brush. For a 100 × 20 rect, the four lines cover row 0, column 0, row 19 and column 99.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &edge, nullptr, 0, nullptr);
  };
  line(rect.left, rect.top, rect.right, rect.top + 1, topLeft);
  line(rect.left, rect.top, rect.left + 1, rect.bottom, topLeft);
  line(rect.left, rect.bottom - 1, rect.right, rect.bottom, bottomRight);
  line(rect.right - 1, rect.top, rect.right, rect.bottom, bottomRight);
}

void Paint(HWND window, const PanelState& state) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  RECT rect;
  GetClientRect(window, &rect);
  const COLORREF background =
      state.look.background ? ToColorRef(*state.look.background) : GetSysColor(COLOR_BTNFACE);
  SetBkColor(dc, background);
  // The whole client area is filled here, which is why WM_ERASEBKGND can skip erasing.
  ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);

  // With a bevel colour, light and dark are the same, so each bevel becomes a flat line.
  const COLORREF light = state.look.bevelColour ? ToColorRef(*state.look.bevelColour)
                                                : GetSysColor(COLOR_BTNHIGHLIGHT);
  const COLORREF dark =
      state.look.bevelColour ? ToColorRef(*state.look.bevelColour) : GetSysColor(COLOR_BTNSHADOW);
  // Bevels are 1 px at any dpi, as PanelBorder's scaled border leaves room for them.
  DrawBevel(dc, rect, light, dark);  // raised
  if (state.look.innerBevel == desktop::InnerBevel::Lowered) {
    // The sunken bevel sits just inside the outer border, whose width PanelBorder gives for a
    // panel without an inner bevel.
    const int outer = desktop::PanelBorder(desktop::InnerBevel::None, GetDpiForWindow(window));
    RECT inner{rect.left + outer, rect.top + outer, rect.right - outer, rect.bottom - outer};
    DrawBevel(dc, inner, dark, light);  // sunken
  }

  const int length = GetWindowTextLengthW(window);
  if (length > 0) {
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), length + 1)));
    const HGDIOBJ oldFont =
        SelectObject(dc, state.font != nullptr ? state.font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    const int border = desktop::PanelBorder(state.look.innerBevel, GetDpiForWindow(window));
    RECT body{rect.left + border, rect.top + border, rect.right - border, rect.bottom - border};
    // DT_NOPREFIX draws an ampersand as itself rather than as a mnemonic underline.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &body,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
  }
  EndPaint(window, &paint);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PanelState* state = TrackWindowState<PanelState, PanelLook>(window, message, lParam);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      // Without attached state, painting falls through to DefWindowProcW.
      if (state != nullptr) {
        Paint(window, *state);
        return 0;
      }
      break;
    case WM_SETFONT:
      if (state != nullptr) state->font = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam is the caller's redraw flag.
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(state != nullptr ? state->font : nullptr);
    case WM_SETTEXT: {
      // DefWindowProcW stores the text; the panel draws the text itself, so it is invalidated for
      // the change to appear.
      const LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      // GA_ROOT skips any panels in between, so a control nested in several panels still reports
      // to the top-level window.
      return SendMessageW(GetAncestor(window, GA_ROOT), message, wParam, lParam);
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

void RegisterPanelClass() {
  WNDCLASSEXW windowClass{};
  // Both redraw styles repaint the whole panel on resize, because its text is centred and its
  // bevels follow the edges.
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = PanelProc;
  windowClass.lpszClassName = kPanelClass;
  RegisterWindowClass(windowClass, "panel");
}

HWND CreatePanel(HWND parent, int controlId, const wchar_t* text, const PanelLook& look,
                 bool hasChildren) {
  // The look is passed as creation data; the const_cast is only there to fit the void* parameter.
  HWND panel = CreateWindowExW(hasChildren ? WS_EX_CONTROLPARENT : 0, kPanelClass, text,
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, 0,
                               0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
                               GetModuleHandleW(nullptr), const_cast<PanelLook*>(&look));
  if (panel == nullptr) throw Win32Error("create a panel");
  return panel;
}

void SetPanelBackground(HWND panel, desktop::Rgb colour) {
  // A window without panel state is left unchanged.
  if (PanelState* state = StateOf(panel)) {
    state->look.background = colour;
    InvalidateRect(panel, nullptr, TRUE);
  }
}

std::optional<desktop::Rgb> PanelBackground(HWND panel) {
  const PanelState* state = StateOf(panel);
  // Empty both for a window without panel state and for a panel that uses the button face.
  return state != nullptr ? state->look.background : std::nullopt;
}

}  // namespace quillbox::win32
