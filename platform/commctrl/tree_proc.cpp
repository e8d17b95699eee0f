// The tree view's window procedure: creation and teardown, window messages
// and the TVM_ messages, each handed to the part that serves it.
#include <cstring>

#include "commctrl/treeview.h"
#include "controls/control_base.h"

namespace hb::cc::tv {

// Routes each message of a tree window to the code that serves it, finding the tree's state
// through a pointer kept in the window's extra bytes. That state is attached on WM_NCCREATE and
// detached on WM_NCDESTROY; outside that span messages go to the default procedure. In between,
// TVM_ messages are answered by one switch, and the rest pass through a general switch and then
// the input switch, which hands leftovers to the default procedure. Item handles arriving in
// messages are looked up before use as nodes.
treeview* get(HWND hwnd) { return hwnd ? reinterpret_cast<treeview*>(GetWindowLongPtrA(hwnd, 0)) : nullptr; }
DWORD style(const treeview& tv) { return static_cast<DWORD>(GetWindowLongPtrA(tv.hwnd, GWL_STYLE)); }

namespace {

using ctl::lparam_as;

// TVM_GETITEMRECT carries the item in the first bytes of the rectangle.
LRESULT get_item_rect(treeview& tv, WPARAM text_only, RECT* r) {
  // The handle is copied out first because item_rect gets the same rectangle for its result.
  if (!r) return FALSE;
  HTREEITEM h{};
  std::memcpy(&h, r, sizeof h);
  return item_rect(tv, find(tv, h), text_only != 0, r);
}

LRESULT select_item(treeview& tv, WPARAM code, HTREEITEM h) {
  if (code != TVGN_CARET) return FALSE;
  node* n = find(tv, h);
  // A null handle or TVI_ROOT may stand for no item, but any other handle that is not found is
  // refused, so a stale one does not clear the selection.
  if (h && h != TVI_ROOT && !n) return FALSE;
  return select(tv, n, TVC_UNKNOWN);
}

LRESULT set_image_list(treeview& tv, WPARAM which, HIMAGELIST list) {
  if (which != TVSIL_NORMAL && which != TVSIL_STATE) return 0;
  HIMAGELIST& slot = which == TVSIL_STATE ? tv.state_images : tv.images;
  HIMAGELIST old = slot;
  slot = list;
  tv.line_height = 0;
  changed(tv);
  // The former list is handed back to the caller, not destroyed here.
  return reinterpret_cast<LRESULT>(old);
}

LRESULT tvm(treeview& tv, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case TVM_INSERTITEMA: return reinterpret_cast<LRESULT>(insert_item(tv, lparam_as<const TVINSERTSTRUCTA>(lp)));
    case TVM_DELETEITEM: return delete_item(tv, reinterpret_cast<HTREEITEM>(lp));
    case TVM_EXPAND: return expand(tv, find(tv, reinterpret_cast<HTREEITEM>(lp)), static_cast<UINT>(wp), true);
    case TVM_GETITEMRECT: return get_item_rect(tv, wp, lparam_as<RECT>(lp));
    case TVM_GETCOUNT: return static_cast<LRESULT>(tv.items.size());
    case TVM_GETIMAGELIST:
      if (wp == TVSIL_STATE) return reinterpret_cast<LRESULT>(tv.state_images);
      return wp == TVSIL_NORMAL ? reinterpret_cast<LRESULT>(tv.images) : 0;
    case TVM_SETIMAGELIST: return set_image_list(tv, wp, reinterpret_cast<HIMAGELIST>(lp));
    case TVM_GETNEXTITEM: {
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      node* from = find(tv, h);
      if (h && h != TVI_ROOT && !from) return 0;
      return reinterpret_cast<LRESULT>(next_item(tv, from, static_cast<UINT>(wp)));
    }
    case TVM_SELECTITEM: return select_item(tv, wp, reinterpret_cast<HTREEITEM>(lp));
    case TVM_GETITEMA: return get_item(tv, lparam_as<TVITEMA>(lp));
    case TVM_SETITEMA: return set_item(tv, lparam_as<const TVITEMA>(lp));
    case TVM_EDITLABELA: return reinterpret_cast<LRESULT>(edit_label(tv, find(tv, reinterpret_cast<HTREEITEM>(lp))));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(tv.edit);
    case TVM_HITTEST: return reinterpret_cast<LRESULT>(hit_test(tv, lparam_as<TVHITTESTINFO>(lp)));
    case TVM_SORTCHILDREN: {
      // One level only, whatever the recursion flag says.
      HTREEITEM h = reinterpret_cast<HTREEITEM>(lp);
      node* parent = find(tv, h);
      if (h && h != TVI_ROOT && !parent) return FALSE;
      return sort_children(tv, parent);
    }
    case TVM_ENSUREVISIBLE: return ensure_visible(tv, find(tv, reinterpret_cast<HTREEITEM>(lp)));
    case TVM_ENDEDITLABELNOW: return end_label_edit(tv, wp != 0);
    case TVM_SETBKCOLOR: {
      COLORREF old = tv.bk_color;
      tv.bk_color = static_cast<COLORREF>(lp);
      if (tv.redraw) InvalidateRect(tv.hwnd, nullptr, TRUE);
      // Going through LONG extends the sign, so CLR_NONE, 0xFFFFFFFF, is answered as -1 in a
      // 64-bit LRESULT too.
      return static_cast<LRESULT>(static_cast<LONG>(old));
    }
    case TVM_GETBKCOLOR: return static_cast<LRESULT>(static_cast<LONG>(tv.bk_color));
  }
  return 0;  // the wide forms and the rest: not served by this layer
}

void on_destroy(treeview& tv) {
  // Ends the edit with the cancel flag while the items still exist; it must precede the clearing
  // of the store.
  if (tv.edit) end_label_edit(tv, true);
  if (tv.tips) DestroyWindow(tv.tips);
  tv.tips = nullptr;
  if (tv.own_checks) ImageList_Destroy(tv.own_checks);
  // Compared before own_checks is reset, so the slot does not keep a destroyed list. A list set by
  // the program is left alone.
  if (tv.state_images == tv.own_checks) tv.state_images = nullptr;
  tv.own_checks = nullptr;
  // Quietly: the parent is going too.
  tv.items.clear();
  // These point into the store just cleared. The tree's state lives on until WM_NCDESTROY, so
  // messages arriving before then must find an empty tree, not dangling nodes.
  tv.first_root = tv.last_root = tv.caret = tv.top = nullptr;
  tv.rows.clear();
}

void on_style_changed(treeview& tv, WPARAM which, const STYLESTRUCT* ss) {
  constexpr DWORD kEdges = WS_EX_CLIENTEDGE | WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME;
  if (which == static_cast<WPARAM>(GWL_EXSTYLE)) {
    // An edge added after creation takes its place in the frame at once.
    if (ss && ((ss->styleOld ^ ss->styleNew) & kEdges))
      SetWindowPos(tv.hwnd, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Extended styles affect only the frame here; the refresh below is for ordinary styles.
    return;
  }
  tv.line_height = 0;
  // Tips and check boxes are brought in line here as on WM_CREATE, since their styles can change
  // on a living window.
  update_tips(tv);
  update_check_boxes(tv);
  changed(tv);
}

LRESULT paint_message(treeview& tv, UINT msg, WPARAM wp) {
  // Layout has to be settled first, because painting works from the visible rows and the top row.
  layout_if_pending(tv);
  // A device context in wParam means the caller wants the picture drawn there, so the whole client
  // area is painted without BeginPaint and regardless of the redraw flag.
  if (msg == WM_PRINTCLIENT || wp) {
    paint(tv, reinterpret_cast<HDC>(wp), client_rect(tv));
    return 0;
  }
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(tv.hwnd, &ps);
  // With redraw off nothing is drawn, yet BeginPaint and EndPaint still run: they validate the
  // update region, without which WM_PAINT would keep coming.
  if (tv.redraw) paint(tv, hdc, ps.rcPaint);
  EndPaint(tv.hwnd, &ps);
  return 0;
}

// Scrolling, mouse and key messages.
LRESULT input_message(treeview& tv, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
      // A nonzero lParam names a scroll bar control; only the window's own bars scroll the tree.
      if (!lp) on_scroll(tv, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wp);
      return 0;
    case WM_MOUSEWHEEL: on_wheel(tv, wp); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      relay_to_tips(tv, msg, wp, lp);
      on_button_down(tv, msg, wp, lp);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // A thumb drag gets the release first. When it takes the message, neither the tips nor the
      // button handling sees it.
      if (msg == WM_LBUTTONUP && on_thumb_drag(tv, msg, lp)) return 0;
      relay_to_tips(tv, msg, wp, lp);
      on_button_up(tv, msg, wp, lp);
      return 0;
    case WM_MOUSEMOVE:
      if (on_thumb_drag(tv, msg, lp)) return 0;
      relay_to_tips(tv, msg, wp, lp);
      return 0;
    case WM_CAPTURECHANGED:
      // lParam is the window gaining the capture, so nothing is lost when that is the tree itself.
      if (reinterpret_cast<HWND>(lp) != tv.hwnd) on_thumb_drag(tv, msg, lp);
      return 0;
    case WM_CANCELMODE:
      tv.right_down = false;
      // Releasing sends WM_CAPTURECHANGED back to this window, which lets a thumb drag in progress
      // hear of it.
      if (GetCapture() == tv.hwnd) ReleaseCapture();
      return 0;
    case WM_KEYDOWN: on_key_down(tv, wp, lp); return 0;
    case WM_NCLBUTTONDOWN:
      if (wp == HTVSCROLL || wp == HTHSCROLL) {
        on_nc_button_down(tv, wp, lp);
        return 0;
      }
      break;
  }
  // WM_KEYUP and WM_SYSKEYUP bring Shift+F10 and the menu key's
  // WM_CONTEXTMENU; WM_CONTEXTMENU goes on to the parent.
  return DefWindowProcA(tv.hwnd, msg, wp, lp);
}

LRESULT dispatch(treeview& tv, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = tv.hwnd;
  // The whole range from TV_FIRST to TV_FIRST + 0xFF ends here: a message tvm does not know
  // answers 0 and does not reach the default procedure.
  if (msg >= TV_FIRST && msg < TV_FIRST + 0x100) return tvm(tv, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      update_tips(tv);
      update_check_boxes(tv);
      return 0;
    case WM_DESTROY: on_destroy(tv); return 0;
    case WM_SIZE: changed(tv); return 0;
    case WM_STYLECHANGED: on_style_changed(tv, wp, lparam_as<const STYLESTRUCT>(lp)); return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT: return paint_message(tv, msg, wp);
    case WM_ERASEBKGND: return 1;  // the paint fills every pixel
    case WM_SETREDRAW:
      tv.redraw = wp != 0;
      // Turning redraw back on refreshes the tree, as painting was held back in the meantime.
      if (tv.redraw) changed(tv);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (msg == WM_KILLFOCUS) cancel_slow_click(tv);
      // The caret's row looks different with and without focus, so both messages repaint it.
      invalidate_item(tv, tv.caret);
      return 0;
    case WM_SETFONT:
      tv.font = ctl::wparam_font(wp);
      tv.line_height = 0;
      // Widths measured in the old font no longer hold; -1 marks them as unmeasured.
      tv.items.for_each([](node& n) { n.text_width = -1; });
      changed(tv);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(tv.font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_TIMER: on_edit_timer(tv); return 0;
    case WM_NOTIFY: {
      auto* hdr = lparam_as<NMHDR>(lp);
      // The second test matters when there is no tip window: a null sender would otherwise match
      // the null handle.
      if (hdr && hdr->hwndFrom == tv.tips && tv.tips) return on_tip_notify(tv, hdr);
      return 0;
    }
    // Asks for the ANSI forms of notifications, in keeping with the byte strings the labels are
    // stored in.
    case WM_NOTIFYFORMAT: return NFR_ANSI;
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
      if (tv.redraw) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
  }
  return input_message(tv, msg, wp, lp);
}

}  // namespace
}  // namespace hb::cc::tv

namespace hb::cc {

LRESULT CALLBACK treeview_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using hb::cc::tv::treeview;
  if (msg == WM_NCCREATE) {
    auto* tv = ctl::attach<treeview>(hwnd);  // freed on WM_NCDESTROY
    tv->hwnd = hwnd;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  treeview* tv = hb::cc::tv::get(hwnd);
  // Windows can send messages before WM_NCCREATE, WM_GETMINMAXINFO for one, when no state is
  // attached yet.
  if (!tv) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The state is gone after this, so only hwnd may be used below.
    ctl::detach<treeview>(hwnd);
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return hb::cc::tv::dispatch(*tv, msg, wp, lp);
}

}  // namespace hb::cc
