// The status bar's tips (SBARS_TOOLTIPS): over a part whose text is cut, or
// that shows only its icon, the part's tip text (SB_SETTIPTEXT) comes up.
#include "commctrl/statusbar.h"

namespace hb::cc::sb {
namespace {

constexpr int kTipText = 1024;

bool valid(const statusbar& sb, int index) { return index >= 0 && index < static_cast<int>(sb.parts.size()); }

int part_at(const statusbar& sb, POINT client) {
  for (int i = 0; i < static_cast<int>(sb.parts.size()); ++i) {
    RECT r = part_rect(sb, i);
    if (client.x >= r.left && client.x < r.right && client.y >= r.top && client.y < r.bottom) return i;
  }
  return -1;
}

// The part's text does not fit its room, or it has none beside its icon.
bool needs_tip(const statusbar& sb, int index) {
  const part& p = sb.parts[static_cast<size_t>(index)];
  if (p.text.empty()) return p.icon != nullptr;
  RECT room = text_rect(sb, index);
  return cc::text_width(sb.font ? sb.font : cc::default_font(), p.text) > room.right - room.left;
}

}  // namespace

void make_tips(statusbar& sb) {
  if (!sb.tips) sb.tips = create_callback_tips(sb.hwnd);
}

void destroy_tips(statusbar& sb) {
  if (sb.tips) DestroyWindow(sb.tips);
  sb.tips = nullptr;
}

LRESULT set_tip_text(statusbar& sb, int index, LPCSTR text) {
  if (!valid(sb, index)) return 0;
  sb.parts[static_cast<size_t>(index)].tip = text ? text : "";
  return 0;
}

// SB_GETTIPTEXTA: the part in the low word of which, the buffer's size in the high word.
LRESULT get_tip_text(const statusbar& sb, WPARAM which, LPSTR out) {
  int index = LOWORD(which), size = HIWORD(which);
  if (!out || size <= 0 || !valid(sb, index)) return 0;
  cc::copy_text(sb.parts[static_cast<size_t>(index)].tip, out, size);
  return 0;
}

void relay_to_tips(statusbar& sb, UINT msg, WPARAM wp, LPARAM lp) {
  if (!sb.tips) return;
  if (msg == WM_MOUSELEAVE) {
    SendMessageA(sb.tips, TTM_POP, 0, 0);
    sb.tip_part = -1;
    return;
  }
  if (msg == WM_MOUSEMOVE) {
    // The tip goes when the mouse leaves the bar.
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, sb.hwnd, 0};
    TrackMouseEvent(&track);
    int at = part_at(sb, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
    if (at != sb.tip_part) {
      // Another part: the tip starts over for it.
      SendMessageA(sb.tips, TTM_POP, 0, 0);
      sb.tip_part = at;
    }
  }
  MSG m{};
  m.hwnd = sb.hwnd;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  SendMessageA(sb.tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

LRESULT on_tip_notify(statusbar& sb, NMHDR* hdr) {
  if (!hdr || hdr->hwndFrom != sb.tips || hdr->code != TTN_GETDISPINFOA) return 0;
  auto* di = reinterpret_cast<NMTTDISPINFOA*>(hdr);
  sb.tip_shown.clear();
  if (valid(sb, sb.tip_part) && needs_tip(sb, sb.tip_part))
    sb.tip_shown = sb.parts[static_cast<size_t>(sb.tip_part)].tip.substr(0, kTipText - 1);
  di->lpszText = const_cast<LPSTR>(sb.tip_shown.c_str());
  return 0;
}

}  // namespace hb::cc::sb
