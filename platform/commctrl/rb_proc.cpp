// The rebar's window procedure: creation, its size and place, painting, the
// RB_ messages, and its children's notifications and commands passed on to
// its own parent.
#include "commctrl/rebar.h"
#include "controls/control_messages.h"

namespace hb::cc::rb {

rebar* get(HWND hwnd) {
  return hwnd ? reinterpret_cast<rebar*>(GetWindowLongPtrA(hwnd, 0)) : nullptr;
}
DWORD style(const rebar& rb) {
  return static_cast<DWORD>(GetWindowLongPtrA(rb.hwnd, GWL_STYLE));
}

namespace {

using ctl::lparam_as;
using ctl::wparam_int;

// Unless the rebar may not size itself, its height is its bands'; a move
// keeps the place and width it is given.
void on_pos_changing(rebar& rb, WINDOWPOS* wp) {
  if (!wp || rb.placing || (wp->flags & SWP_NOSIZE) || (style(rb) & CCS_NORESIZE)) return;
  wp->cy = bar_height(rb);
}

LRESULT dispatch(rebar& rb, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = rb.hwnd;
  switch (msg) {
    case RB_INSERTBANDA:
      return insert_band(rb, wparam_int(wp), lparam_as<const REBARBANDINFOA>(lp));
    case RB_GETBANDCOUNT: return static_cast<LRESULT>(rb.bands.size());
    case RB_GETBARHEIGHT: return bar_height(rb);
    case WM_CREATE:
      rb.bar_height = bar_height(rb);
      fit_to_bands(rb);
      return 0;
    case WM_WINDOWPOSCHANGING: on_pos_changing(rb, lparam_as<WINDOWPOS>(lp)); return 0;
    case WM_SIZE:
      layout(rb);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_STYLECHANGED:
      fit_to_bands(rb);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND: erase(rb, reinterpret_cast<HDC>(wp)); return 1;
    case WM_PAINT: {
      if (wp) {
        paint(rb, reinterpret_cast<HDC>(wp));
        return 0;
      }
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(rb, hdc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_NOTIFY:
    case WM_COMMAND: {
      // The bands' children speak to the rebar's parent.
      HWND parent = GetParent(hwnd);
      return parent ? SendMessageA(parent, msg, wp, lp) : 0;
    }
    case WM_NOTIFYFORMAT: return NFR_ANSI;
    case WM_SYSCOLORCHANGE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
  }
  if (msg >= WM_USER && msg < WM_USER + 0x100) return 0;  // the rest: not served by this layer
  return DefWindowProcA(hwnd, msg, wp, lp);
}

}  // namespace
}  // namespace hb::cc::rb

namespace hb::cc {

LRESULT CALLBACK rebar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using hb::cc::rb::rebar;
  if (msg == WM_NCCREATE) {
    auto* rb = new rebar;  // owned by the window; freed on WM_NCDESTROY
    rb->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(rb));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  rebar* rb = hb::cc::rb::get(hwnd);
  if (!rb) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, 0, 0);
    delete rb;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return hb::cc::rb::dispatch(*rb, msg, wp, lp);
}

}  // namespace hb::cc
