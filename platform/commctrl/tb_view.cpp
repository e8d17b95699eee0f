// The toolbar's geometry: one row of equally sized buttons and separators,
// the toolbar's own size and place, hit tests, and the tools of its tips.
#include <algorithm>

#include "commctrl/toolbar.h"

namespace hb::cc::tb {
namespace {

bool list_style(const toolbar& tb) {
  return (style(tb) & TBSTYLE_LIST) != 0;
}

int top_margin(const toolbar& tb) {
  return (style(tb) & CCS_NODIVIDER) ? 0 : kDividerHeight;
}

// The widest text of the buttons (prefix marks not counted) and the text
// height; both 0 when no button shows a text.
SIZE text_room(const toolbar& tb) {
  SIZE room{0, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, tb.font ? tb.font : cc::default_font());
  for (const button& b : tb.buttons) {
    if (!is_visible(b)) continue;
    std::string text = button_text(tb, b);
    if (text.empty()) continue;
    RECT r{0, 0, 0, 0};
    UINT prefix = (b.style & BTNS_NOPREFIX) ? DT_NOPREFIX : DT_HIDEPREFIX;
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_SINGLELINE | DT_CALCRECT | prefix);
    room.cx = std::max(room.cx, r.right - r.left);
    room.cy = std::max(room.cy, r.bottom - r.top);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return room;
}

// Every button is as large as the largest content: the image room (always
// in the classic style, once there are images in the list style) and the
// widest text, beside the image in the list style and below it otherwise.
SIZE button_extent(const toolbar& tb) {
  SIZE text = text_room(tb);
  bool image_room = !list_style(tb) || tb.images;
  SIZE image = image_room ? tb.bitmap : SIZE{0, 0};
  SIZE content{0, 0};
  if (list_style(tb)) {
    content.cx = image.cx + (image.cx && text.cx ? kListGap : 0) + text.cx;
    content.cy = std::max(image.cy, text.cy);
  } else {
    content.cx = std::max(image.cx, text.cx);
    content.cy = image.cy + (text.cy ? kTextGap + text.cy : 0);
  }
  return SIZE{std::max(content.cx + kButtonPad, tb.button_size.cx),
              std::max(content.cy + kButtonPad, tb.button_size.cy)};
}

void update_tips(toolbar& tb) {
  if (!tb.tips) return;
  TTTOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = tb.hwnd;
  for (UINT_PTR id : tb.tip_tools) {
    ti.uId = id;
    SendMessageA(tb.tips, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  }
  tb.tip_tools.clear();
  // One tool per button: the tip asks the toolbar for its text, with the
  // button's command as the tool's id.
  for (const button& b : tb.buttons) {
    if (is_separator(b) || !is_visible(b)) continue;
    ti.uFlags = 0;
    ti.uId = static_cast<UINT_PTR>(static_cast<UINT>(b.command));
    ti.rect = b.rect;
    ti.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(tb.tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
    tb.tip_tools.push_back(ti.uId);
  }
}

bool in_rect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

void layout(toolbar& tb) {
  tb.laid_out = button_extent(tb);
  int x = 0, top = top_margin(tb);
  for (button& b : tb.buttons) {
    if (!is_visible(b)) {
      b.rect = RECT{x, top, x, top};
      continue;
    }
    int w = is_separator(b) ? (b.image > 0 ? b.image : kSeparatorWidth) : tb.laid_out.cx;
    b.rect = RECT{x, top, x + w, top + tb.laid_out.cy};
    x += w;
  }
  update_tips(tb);
}

SIZE max_size(const toolbar& tb) {
  SIZE s{0, 0};
  for (const button& b : tb.buttons) {
    if (!is_visible(b)) continue;
    s.cx = std::max(s.cx, b.rect.right);
    s.cy = std::max(s.cy, b.rect.bottom);
  }
  return s;
}

int natural_height(const toolbar& tb) {
  return top_margin(tb) + tb.laid_out.cy;
}

void auto_size(toolbar& tb) {
  DWORD s = style(tb);
  if (s & CCS_NORESIZE) return;
  HWND parent = GetParent(tb.hwnd);
  RECT now{};
  GetWindowRect(tb.hwnd, &now);
  if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
  int h = natural_height(tb);
  int x = now.left, y = now.top, w = now.right - now.left;
  if (!(s & CCS_NOPARENTALIGN) && parent) {
    RECT pc{};
    GetClientRect(parent, &pc);
    x = 0;
    w = pc.right;
    if ((s & CCS_BOTTOM) == CCS_BOTTOM)
      y = pc.bottom - h;
    else if (!(s & CCS_NOMOVEY))
      y = 0;
  }
  SetWindowPos(tb.hwnd, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL get_rect(const toolbar& tb, int command, RECT* out) {
  int i = index_of_command(tb, command);
  if (i < 0 || !out) return FALSE;
  *out = tb.buttons[static_cast<size_t>(i)].rect;
  return TRUE;
}

int hit_test(const toolbar& tb, POINT p) {
  int nearest = -1;
  for (size_t i = 0; i < tb.buttons.size(); ++i) {
    const button& b = tb.buttons[i];
    if (!is_visible(b)) continue;
    if (in_rect(b.rect, p)) {
      if (!is_separator(b)) return static_cast<int>(i);
      nearest = static_cast<int>(i);
      break;
    }
    if (!is_separator(b) && b.rect.left <= p.x) nearest = static_cast<int>(i);
  }
  // Off the buttons: the separator under the point or the nearest button to
  // its left, negated; -1 when that would be index 0.
  return nearest > 0 ? -nearest : -1;
}

int button_at(const toolbar& tb, POINT p) {
  int i = hit_test(tb, p);
  return i >= 0 ? i : -1;
}

void invalidate_button(const toolbar& tb, int index) {
  if (index < 0 || index >= static_cast<int>(tb.buttons.size())) return;
  RECT r = tb.buttons[static_cast<size_t>(index)].rect;
  InvalidateRect(tb.hwnd, &r, TRUE);
}

}  // namespace hb::cc::tb
