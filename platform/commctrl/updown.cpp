// The up-down control: two arrow buttons that step a position within a
// range, optionally shown in a buddy window's text. The parent hears of each
// step with UDN_DELTAPOS (which may refuse it) and WM_VSCROLL / WM_HSCROLL.
#include <algorithm>
#include <cstdio>
#include <string>

#include "commctrl/common.h"
#include "controls/control_base.h"
#include "win/commctrl.h"

namespace hb::cc {
namespace {

// The standard controls' helpers.
using ctl::attach;
using ctl::detach;
using ctl::id_of;
using ctl::state;
using ctl::style_of;
using ctl::window_text;

struct updown_state {
  // The platform's default range runs "up" from 100 to 0.
  int lower = 100, upper = 0, pos = 0;
  HWND buddy = nullptr;
  int pressed = 0;  // +1 up arrow held, -1 down arrow held
};

bool horizontal(HWND h) { return (style_of(h) & UDS_HORZ) != 0; }
int range_min(const updown_state& s) { return std::min(s.lower, s.upper); }
int range_max(const updown_state& s) { return std::max(s.lower, s.upper); }
int clamp_pos(const updown_state& s, int v) { return std::clamp(v, range_min(s), range_max(s)); }

std::string format_pos(HWND h, int v) {
  const std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : v);
  const bool thousands = !(style_of(h) & UDS_NOTHOUSANDS);
  // Built by appending: GCC 12 misreads an insert into a short string as an
  // overlapping copy (-Wrestrict).
  std::string text = v < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    if (thousands && i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

void show_in_buddy(HWND h, const updown_state& s) {
  if (s.buddy && (style_of(h) & UDS_SETBUDDYINT)) SetWindowTextA(s.buddy, format_pos(h, s.pos).c_str());
}

// Reads the buddy's number back (thousands separators allowed); false when
// its text is no number within the range.
bool read_buddy(updown_state& s) {
  if (!s.buddy) return true;
  std::string text = window_text(s.buddy);
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  char* end = nullptr;
  long long v = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || !end || *end || v < range_min(s) || v > range_max(s)) return false;
  s.pos = static_cast<int>(v);
  return true;
}

// The previously created sibling: window handles are handed out in
// creation order, so it is the largest handle below our own.
HWND previous_sibling(HWND h) {
  HWND parent = GetParent(h);
  HWND best = nullptr;
  for (HWND c = parent ? GetWindow(parent, GW_CHILD) : nullptr; c; c = GetWindow(c, GW_HWNDNEXT)) {
    auto v = reinterpret_cast<uintptr_t>(c);
    if (v < reinterpret_cast<uintptr_t>(h) && v > reinterpret_cast<uintptr_t>(best)) best = c;
  }
  return best;
}

// With an alignment style the control sits against the buddy's edge,
// taking its width from the buddy.
void attach_to_buddy(HWND h, updown_state& s) {
  DWORD style = style_of(h);
  if (!s.buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT))) return;
  RECT b, me;
  GetWindowRect(s.buddy, &b);
  GetWindowRect(h, &me);
  HWND parent = GetParent(h);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
  int width = me.right - me.left;
  int height = b.bottom - b.top;
  if (style & UDS_ALIGNRIGHT) {
    MoveWindow(s.buddy, b.left, b.top, std::max(0, static_cast<int>(b.right - b.left) - width), height, TRUE);
    MoveWindow(h, b.right - width, b.top, width, height, TRUE);
  } else {
    MoveWindow(s.buddy, b.left + width, b.top, std::max(0, static_cast<int>(b.right - b.left) - width), height, TRUE);
    MoveWindow(h, b.left, b.top, width, height, TRUE);
  }
}

// One step of the arrow: up (+1) moves towards the upper end of the range.
void step(HWND h, updown_state& s, int arrow) {
  if (style_of(h) & UDS_SETBUDDYINT) read_buddy(s);
  int delta = (s.upper >= s.lower) ? arrow : -arrow;
  NMUPDOWN nm{};
  nm.hdr.hwndFrom = h;
  nm.hdr.idFrom = static_cast<UINT_PTR>(id_of(h));
  nm.hdr.code = UDN_DELTAPOS;
  nm.iPos = s.pos;
  nm.iDelta = delta;
  HWND parent = GetParent(h);
  if (SendMessageA(parent, WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm))) return;  // refused
  int target = s.pos + nm.iDelta;
  if (target < range_min(s) || target > range_max(s)) {
    if (!(style_of(h) & UDS_WRAP)) {
      target = clamp_pos(s, target);
    } else {
      target = target < range_min(s) ? range_max(s) : range_min(s);
    }
  }
  if (target == s.pos) return;
  s.pos = target;
  show_in_buddy(h, s);
  UINT msg = horizontal(h) ? WM_HSCROLL : WM_VSCROLL;
  SendMessageA(parent, msg, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(s.pos)), reinterpret_cast<LPARAM>(h));
}

// Which arrow a client point falls on: +1 up (or right), -1 down (or left).
int arrow_at(HWND h, LPARAM lp) {
  RECT r;
  GetClientRect(h, &r);
  int x = GET_X_LPARAM(lp), y = GET_Y_LPARAM(lp);
  if (horizontal(h)) return x >= r.right / 2 ? 1 : -1;
  return y < r.bottom / 2 ? 1 : -1;
}

void paint(HWND h, const updown_state& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  RECT first = r, second = r;
  UINT kinds[2];
  if (horizontal(h)) {
    first.right = second.left = r.right / 2;
    kinds[0] = DFCS_SCROLLLEFT;
    kinds[1] = DFCS_SCROLLRIGHT;
  } else {
    first.bottom = second.top = r.bottom / 2;
    kinds[0] = DFCS_SCROLLUP;
    kinds[1] = DFCS_SCROLLDOWN;
  }
  UINT inactive = IsWindowEnabled(h) ? 0 : DFCS_INACTIVE;
  // The first half is "up" for a vertical control, "down" (left) for a horizontal one.
  int first_arrow = horizontal(h) ? -1 : 1;
  DrawFrameControl(dc, &first, DFC_SCROLL, kinds[0] | inactive | (s.pressed == first_arrow ? DFCS_PUSHED : 0));
  DrawFrameControl(dc, &second, DFC_SCROLL, kinds[1] | inactive | (s.pressed == -first_arrow ? DFCS_PUSHED : 0));
  EndPaint(h, &ps);
}

}  // namespace

LRESULT CALLBACK updown_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* s = state<updown_state>(h);
  switch (msg) {
    case WM_NCCREATE:
      attach<updown_state>(h);
      return DefWindowProcA(h, msg, wp, lp);
    case WM_CREATE:
      if (style_of(h) & UDS_AUTOBUDDY) {
        s->buddy = previous_sibling(h);
        attach_to_buddy(h, *s);
      }
      return 0;
    case WM_NCDESTROY:
      detach<updown_state>(h);
      return DefWindowProcA(h, msg, wp, lp);
    case WM_PAINT:
      paint(h, *s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!IsWindowEnabled(h)) return 0;
      s->pressed = arrow_at(h, lp);
      SetCapture(h);
      InvalidateRect(h, nullptr, FALSE);
      step(h, *s, s->pressed);
      return 0;
    case WM_LBUTTONUP:
      if (s->pressed) {
        s->pressed = 0;
        ReleaseCapture();
        InvalidateRect(h, nullptr, FALSE);
        SendMessageA(GetParent(h), horizontal(h) ? WM_HSCROLL : WM_VSCROLL,
                     MAKEWPARAM(SB_ENDSCROLL, static_cast<WORD>(s->pos)), reinterpret_cast<LPARAM>(h));
      }
      return 0;
    case WM_ENABLE:
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    case UDM_SETRANGE:
      s->upper = static_cast<short>(LOWORD(lp));
      s->lower = static_cast<short>(HIWORD(lp));
      s->pos = clamp_pos(*s, s->pos);
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<WORD>(s->upper), static_cast<WORD>(s->lower));
    case UDM_SETRANGE32:
      s->lower = static_cast<int>(wp);
      s->upper = static_cast<int>(lp);
      s->pos = clamp_pos(*s, s->pos);
      return 0;
    case UDM_GETRANGE32:
      if (wp) *reinterpret_cast<int*>(wp) = s->lower;
      if (lp) *reinterpret_cast<int*>(lp) = s->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      int old = s->pos;
      int v = msg == UDM_SETPOS ? static_cast<short>(LOWORD(lp)) : static_cast<int>(lp);
      s->pos = clamp_pos(*s, v);
      show_in_buddy(h, *s);
      return old;
    }
    case UDM_GETPOS: {
      bool ok = !(style_of(h) & UDS_SETBUDDYINT) || read_buddy(*s);
      return MAKELONG(static_cast<WORD>(s->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      bool ok = !(style_of(h) & UDS_SETBUDDYINT) || read_buddy(*s);
      if (lp) *reinterpret_cast<BOOL*>(lp) = ok ? FALSE : TRUE;
      return s->pos;
    }
    case UDM_SETBUDDY: {
      HWND old = s->buddy;
      s->buddy = reinterpret_cast<HWND>(wp);
      attach_to_buddy(h, *s);
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(s->buddy);
    default:
      return DefWindowProcA(h, msg, wp, lp);
  }
}

}  // namespace hb::cc
