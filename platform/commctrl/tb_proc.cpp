// The toolbar's window procedure: creation and teardown, window messages
// and the TB_ messages, each handed to the part that serves it; and
// CreateToolbarEx.
#include "commctrl/toolbar.h"
#include "controls/control_messages.h"

namespace hb::cc::tb {

// The state pointer lives in the window's extra bytes at offset 0. It is null for a null handle,
// before WM_NCCREATE stores it and after WM_NCDESTROY clears it, so callers must test the result.
toolbar* get(HWND hwnd) {
  return hwnd ? reinterpret_cast<toolbar*>(GetWindowLongPtrA(hwnd, 0)) : nullptr;
}
// Read from the window at each call and not cached, so a style changed from outside counts at the
// next layout.
DWORD style(const toolbar& tb) {
  return static_cast<DWORD>(GetWindowLongPtrA(tb.hwnd, GWL_STYLE));
}
bool is_separator(const button& b) {
  return (b.style & BTNS_SEP) != 0;
}
bool is_visible(const button& b) {
  return !(b.state & TBSTATE_HIDDEN);
}
bool is_enabled(const button& b) {
  return (b.state & TBSTATE_ENABLED) != 0;
}

namespace {

using ctl::lparam_as;
using ctl::lparam_point;
using ctl::wparam_int;

void on_create(toolbar& tb) {
  DWORD s = style(tb);
  // A flat toolbar is transparent: it shows its parent's background until
  // its owner takes the style away.
  if (s & TBSTYLE_FLAT)
    SetWindowLongPtrA(tb.hwnd, GWL_STYLE, static_cast<LONG_PTR>(s | TBSTYLE_TRANSPARENT));
  // The tips come before the layout, because layout ends by registering the buttons as tools and
  // skips that while tb.tips is null.
  if (s & TBSTYLE_TOOLTIPS) make_tips(tb);
  layout(tb);
}

void on_destroy(toolbar& tb) {
  if (tb.tips) DestroyWindow(tb.tips);
  // The state outlives this message until WM_NCDESTROY; a null here keeps a later layout from
  // sending to the destroyed tips.
  tb.tips = nullptr;
  free_images(tb);
}

// WM_HELP asked of the toolbar itself carries its help id, then takes the
// default way to the parent.
LRESULT on_help(toolbar& tb, WPARAM wp, LPARAM lp) {
  auto* hi = lparam_as<HELPINFO>(lp);
  // An id already set is kept. The parent gets the same record through lp, so it sees the id
  // filled in here.
  if (hi && hi->iContextType == HELPINFO_WINDOW && hi->hItemHandle == tb.hwnd && !hi->dwContextId)
    hi->dwContextId = GetWindowContextHelpId(tb.hwnd);
  return DefWindowProcA(tb.hwnd, WM_HELP, wp, lp);
}

LRESULT tbm(toolbar& tb, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Must arrive before any buttons are added, since it tells how far apart the caller's records
    // lie.
    case TB_BUTTONSTRUCTSIZE: tb.record_size = static_cast<UINT>(wp); return 0;
    case TB_ADDBUTTONSA: return add_buttons(tb, wparam_int(wp), lparam_as<const TBBUTTON>(lp));
    case TB_ADDBITMAP: return add_bitmap(tb, wparam_int(wp), lparam_as<const TBADDBITMAP>(lp));
    case TB_ADDSTRINGA: return add_strings(tb, reinterpret_cast<HINSTANCE>(wp), lp);
    case TB_SETBITMAPSIZE:
      return set_bitmap_size(tb, static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp)));
    case TB_SETBUTTONSIZE:
      // This is a minimum, not a fixed size: button_extent takes the larger value on each axis. If
      // 32 x 32 is asked and the padded content needs 40 x 28, the buttons become 40 x 32.
      tb.button_size = SIZE{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
      layout(tb);
      InvalidateRect(tb.hwnd, nullptr, TRUE);
      return TRUE;
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(tb.buttons.size());
    case TB_GETBUTTON: return get_button(tb, wparam_int(wp), lparam_as<TBBUTTON>(lp));
    case TB_GETMAXSIZE: {
      auto* s = lparam_as<SIZE>(lp);
      if (!s) return FALSE;
      *s = max_size(tb);
      return TRUE;
    }
    case TB_GETRECT: return get_rect(tb, wparam_int(wp), lparam_as<RECT>(lp));
    case TB_HITTEST: {
      auto* p = lparam_as<const POINT>(lp);
      // The answer -1 is ambiguous: it stands for a null point, for nothing found, and for a
      // nearest index of 0 or 1. A separator hit at index 2 gives -2.
      return p ? hit_test(tb, *p) : -1;
    }
    case TB_SETSTATE: return set_state(tb, wparam_int(wp), static_cast<BYTE>(LOWORD(lp)));
    case TB_GETSTATE: return get_state(tb, wparam_int(wp));
    // Only the low word counts, so an lp of 0x10000 disables the button.
    case TB_ENABLEBUTTON: return enable_button(tb, wparam_int(wp), LOWORD(lp) != 0);
    case TB_SETBUTTONINFOA:
      return set_button_info(tb, wparam_int(wp), lparam_as<const TBBUTTONINFOA>(lp));
    case TB_GETBUTTONINFOA:
      return get_button_info(tb, wparam_int(wp), lparam_as<TBBUTTONINFOA>(lp));
    case TB_AUTOSIZE: auto_size(tb); return 0;
    case TB_GETTOOLTIPS: return reinterpret_cast<LRESULT>(tb.tips);
    case TB_GETHOTITEM: return tb.hot;
  }
  return 0;  // the wide forms and the rest: not served by this layer
}

// Mouse and the tips' notices.
LRESULT input_message(toolbar& tb, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE:
      // The tools are added without a subclassing flag, so the tips learn of the mouse only
      // through these relayed messages.
      relay_to_tips(tb, msg, wp, lp);
      on_mouse_move(tb, lparam_point(lp));
      return 0;
    case WM_MOUSELEAVE: on_mouse_leave(tb); return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair comes as a double click; taking it as a press keeps fast
    // clicking from losing it.
    case WM_LBUTTONDBLCLK:
      relay_to_tips(tb, msg, wp, lp);
      on_button_down(tb, lparam_point(lp));
      return 0;
    case WM_LBUTTONUP:
      relay_to_tips(tb, msg, wp, lp);
      on_button_up(tb, lparam_point(lp));
      return 0;
    case WM_RBUTTONDOWN:
    // Still goes on to the default procedure, which turns a right button release into
    // WM_CONTEXTMENU.
    case WM_RBUTTONUP: relay_to_tips(tb, msg, wp, lp); break;
    case WM_CAPTURECHANGED:
      // lp is the window gaining the capture. It is null on a plain release, which therefore
      // counts as a loss too.
      if (reinterpret_cast<HWND>(lp) != tb.hwnd) on_capture_lost(tb);
      return 0;
    case WM_NOTIFY: {
      // The tips ask for their texts and tell of showing and hiding: the
      // parent hears it all, with the button's command as the id.
      auto* hdr = lparam_as<NMHDR>(lp);
      HWND parent = GetParent(tb.hwnd);
      if (!hdr || hdr->hwndFrom != tb.tips || !parent) return 0;
      // The tip's own record is forwarded, so a text the parent writes into it goes straight back
      // to the tip.
      return SendMessageA(parent, WM_NOTIFY, wp, lp);
    }
  }
  return DefWindowProcA(tb.hwnd, msg, wp, lp);
}

LRESULT dispatch(toolbar& tb, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = tb.hwnd;
  // Covers 0x400 to 0x4FF. A message in this range that tbm doesn't list is answered with 0 and
  // never reaches DefWindowProcA.
  if (msg >= WM_USER && msg < WM_USER + 0x100) return tbm(tb, msg, wp, lp);
  switch (msg) {
    case WM_CREATE: on_create(tb); return 0;
    case WM_DESTROY: on_destroy(tb); return 0;
    // No new layout is needed: the button rectangles don't depend on the window's size.
    case WM_SIZE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_STYLECHANGED:
      // Style bits shape the geometry: CCS_NODIVIDER removes the top margin and TBSTYLE_LIST puts
      // texts beside the images.
      layout(tb);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_PAINT: {
      // A caller that passes its own device context gets the whole client area drawn, with no
      // BeginPaint and so no change to the update region.
      if (wp) {
        RECT all{};
        GetClientRect(hwnd, &all);
        paint(tb, reinterpret_cast<HDC>(wp), all);
        return 0;
      }
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hwnd, &ps);
      paint(tb, hdc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: erase(tb, reinterpret_cast<HDC>(wp)); return 1;
    case WM_SETFONT:
      tb.font = ctl::wparam_font(wp);
      // Button sizes come from text measured in this font, so the rectangles must be recomputed
      // even when no redraw is asked.
      layout(tb);
      if (ctl::lparam_redraw(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(tb.font);
    case WM_HELP: return on_help(tb, wp, lp);
    case WM_SETCURSOR:
      // Over the frame or a child window the message falls through to the default handling.
      if (LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == hwnd) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_NOTIFYFORMAT: return NFR_ANSI;
    case WM_SYSCOLORCHANGE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
  }
  return input_message(tb, msg, wp, lp);
}

}  // namespace
}  // namespace hb::cc::tb

namespace hb::cc {

LRESULT CALLBACK toolbar_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using hb::cc::tb::toolbar;
  if (msg == WM_NCCREATE) {
    auto* tb = new toolbar;  // owned by the window; freed on WM_NCDESTROY
    tb->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(tb));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  toolbar* tb = hb::cc::tb::get(hwnd);
  // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when there is no state
  // yet.
  if (!tb) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // Cleared before the delete, so that get answers null from here on and not a dangling pointer.
    SetWindowLongPtrA(hwnd, 0, 0);
    delete tb;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return hb::cc::tb::dispatch(*tb, msg, wp, lp);
}

}  // namespace hb::cc

HWND CreateToolbarEx(HWND hwnd, DWORD ws, UINT wID, int nBitmaps, HINSTANCE hBMInst, UINT_PTR wBMID,
                     LPCTBBUTTON lpButtons, int iNumButtons, int dxButton, int dyButton,
                     int dxBitmap, int dyBitmap, UINT uStructSize) {
  HWND tb = CreateWindowExA(0, TOOLBARCLASSNAMEA, nullptr, ws | WS_CHILD, 0, 0, 0, 0, hwnd,
                            reinterpret_cast<HMENU>(static_cast<UINT_PTR>(wID)), nullptr, nullptr);
  if (!tb) return nullptr;
  // The order of these messages matters: the record size goes before the buttons, and the image
  // size before the images.
  SendMessageA(tb, TB_BUTTONSTRUCTSIZE, uStructSize, 0);
  if (dxBitmap > 0 && dyBitmap > 0)
    SendMessageA(tb, TB_SETBITMAPSIZE, 0, MAKELPARAM(dxBitmap, dyBitmap));
  if (dxButton > 0 && dyButton > 0)
    SendMessageA(tb, TB_SETBUTTONSIZE, 0, MAKELPARAM(dxButton, dyButton));
  if (nBitmaps > 0) {
    TBADDBITMAP ab{hBMInst, wBMID};
    SendMessageA(tb, TB_ADDBITMAP, static_cast<WPARAM>(nBitmaps), reinterpret_cast<LPARAM>(&ab));
  }
  // With no buttons asked for, an empty toolbar is a success. If adding fails, the window is
  // destroyed so that no half-built child stays in the parent.
  if (iNumButtons > 0 && !SendMessageA(tb, TB_ADDBUTTONSA, static_cast<WPARAM>(iNumButtons),
                                       reinterpret_cast<LPARAM>(lpButtons))) {
    DestroyWindow(tb);
    return nullptr;
  }
  // A new toolbar is as large as its buttons; then it takes its place as its
  // styles say.
  SIZE s{};
  SendMessageA(tb, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&s));
  auto* state = hb::cc::tb::get(tb);
  // The width reaches the right edge of the last visible button. The height is the top margin plus
  // one row, so a toolbar without buttons, whose s is 0 x 0, still gets a height.
  SetWindowPos(tb, nullptr, 0, 0, s.cx, state ? hb::cc::tb::natural_height(*state) : s.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // Unless CCS_NORESIZE is set, this may replace the size just given: a parent-aligned toolbar is
  // moved to x 0 and stretched to the parent's client width.
  SendMessageA(tb, TB_AUTOSIZE, 0, 0);
  return tb;
}
