// The progress bar's window procedure: the PBM_ messages and painting.
#include "commctrl/progress.h"
#include "controls/control_base.h"

namespace hb::cc::pb {

progress_state* get(HWND hwnd) { return hwnd ? ctl::state<progress_state>(hwnd) : nullptr; }

namespace {

LRESULT dispatch(progress_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case PBM_SETRANGE: return set_range(s, LOWORD(lp), HIWORD(lp));
    case PBM_SETRANGE32: return set_range(s, static_cast<int>(wp), static_cast<int>(lp));
    case PBM_GETRANGE: return get_range(s, wp != 0, ctl::lparam_as<PBRANGE>(lp));
    case PBM_SETPOS: return set_pos(s, static_cast<int>(wp));
    case PBM_DELTAPOS: return set_pos(s, s.pos + static_cast<int>(wp));
    case PBM_GETPOS: return s.pos;
    case WM_SIZE:
    case WM_SYSCOLORCHANGE:
      InvalidateRect(s.hwnd, nullptr, TRUE);
      return 0;
    case WM_ERASEBKGND:
    case WM_PAINT: return ctl::paint_message(s.hwnd, msg, paint);
    case WM_PRINTCLIENT:
      paint(s.hwnd, reinterpret_cast<HDC>(wp));
      return 0;
  }
  return DefWindowProcA(s.hwnd, msg, wp, lp);
}

}  // namespace
}  // namespace hb::cc::pb

namespace hb::cc {

LRESULT CALLBACK progress_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using hb::cc::pb::progress_state;
  if (msg == WM_NCCREATE) {
    ctl::attach<progress_state>(hwnd)->hwnd = hwnd;  // freed on WM_NCDESTROY
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  progress_state* s = hb::cc::pb::get(hwnd);
  if (!s) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    ctl::detach<progress_state>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return hb::cc::pb::dispatch(*s, msg, wp, lp);
}

}  // namespace hb::cc
