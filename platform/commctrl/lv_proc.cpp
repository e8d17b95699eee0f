// The list view's window procedure: creation and teardown, window messages
// and the LVM_ messages, each handed to the part that serves it.
#include <algorithm>

#include "commctrl/listview.h"

namespace hb::cc::lv {

// Null before WM_NCCREATE has stored the pointer and after WM_NCDESTROY has cleared it. The window
// class must reserve extra bytes for one pointer at offset 0.
listview* get(HWND hwnd) { return hwnd ? reinterpret_cast<listview*>(GetWindowLongPtrA(hwnd, 0)) : nullptr; }
// Reads the copy kept in the listview, not the window; WM_STYLECHANGED must refresh it before
// anything lays out or paints.
DWORD style(const listview& lv) { return lv.style; }
// The type is a two-bit number, not a set of flags: LVS_ICON is 0 and LVS_LIST is 3, so compare it
// with == and never test single bits.
DWORD view_type(const listview& lv) { return style(lv) & LVS_TYPEMASK; }
bool owner_data(const listview& lv) { return (style(lv) & LVS_OWNERDATA) != 0; }
bool is_report(const listview& lv) { return view_type(lv) == LVS_REPORT; }

namespace {

DWORD header_style(DWORD lv_style, DWORD ex_style) {
  // WS_VISIBLE is left out, so the header starts hidden, and a style change has to carry the bit
  // over separately.
  DWORD s = WS_CHILD | HDS_HORZ | HDS_FULLDRAG;
  if (!(lv_style & LVS_NOSORTHEADER)) s |= HDS_BUTTONS;
  if (ex_style & LVS_EX_HEADERDRAGDROP) s |= HDS_DRAGDROP;
  return s;
}

void on_create(listview& lv) {
  lv.bk_color = GetSysColor(COLOR_WINDOW);
  lv.text_color = GetSysColor(COLOR_WINDOWTEXT);
  lv.text_bk_color = GetSysColor(COLOR_WINDOW);
  lv.list_column_width = 100;
  // The header is created for every view type, because a later style change can switch to the
  // report view and the code there expects lv.header to exist. It starts with no size, so layout
  // follows.
  lv.header = CreateWindowExA(0, WC_HEADERA, "", header_style(style(lv), 0), 0, 0, 0, 0, lv.hwnd, nullptr, nullptr,
                              nullptr);
  layout(lv);
}

void on_destroy(listview& lv) {
  // The label edit ends while the item it belongs to still exists; only then are the items
  // deleted.
  if (lv.edit) end_label_edit(lv, true);
  delete_all(lv, true);
  if (lv.tips) DestroyWindow(lv.tips);
  lv.tips = nullptr;
  // A state list the control owns is destroyed whatever LVS_SHAREIMAGELISTS says, since no one
  // else holds it.
  if (lv.own_state_images && lv.images[LVSIL_STATE]) ImageList_Destroy(lv.images[LVSIL_STATE]);
  lv.images[LVSIL_STATE] = nullptr;
  // With LVS_SHAREIMAGELISTS the normal and small lists belong to the application and must outlive
  // the control.
  if (!(style(lv) & LVS_SHAREIMAGELISTS)) {
    if (lv.images[LVSIL_NORMAL]) ImageList_Destroy(lv.images[LVSIL_NORMAL]);
    if (lv.images[LVSIL_SMALL]) ImageList_Destroy(lv.images[LVSIL_SMALL]);
    if (!lv.own_state_images && lv.images[LVSIL_STATE]) ImageList_Destroy(lv.images[LVSIL_STATE]);
  }
  // The listview lives on until WM_NCDESTROY, so no message in between may find a handle to a
  // destroyed list.
  lv.images[0] = lv.images[1] = lv.images[2] = nullptr;
}

// Notifications of the header: the parent hears them all (it may refuse a
// track or a drag), and a caption click becomes LVN_COLUMNCLICK.
LRESULT on_header_notify(listview& lv, WPARAM wp, NMHDR* hdr) {
  HWND parent = cc::notify_target(lv.hwnd);
  // The header's notification goes on with its own hwndFrom and id, so the parent sees the header
  // as the sender.
  LRESULT r = parent ? SendMessageA(parent, WM_NOTIFY, wp, reinterpret_cast<LPARAM>(hdr)) : 0;
  auto* nm = reinterpret_cast<NMHEADERA*>(hdr);
  switch (hdr->code) {
    // The parent hears of a click twice, first as the header's own notification and then as
    // LVN_COLUMNCLICK. Item -1 says that no row is involved, and the column goes in iSubItem.
    case HDN_ITEMCLICKA: {
      NMLISTVIEW cl{};
      cl.iItem = -1;
      cl.iSubItem = nm->iItem;
      cc::notify(lv.hwnd, &cl.hdr, LVN_COLUMNCLICK);
      return 0;
    }
    case HDN_BEGINDRAG:
      // TRUE refuses the drag. Without the extended style it is refused whatever the parent
      // answered, though the parent has already heard of it.
      return (lv.ex_style & LVS_EX_HEADERDRAGDROP) ? r : TRUE;
    case HDN_DIVIDERDBLCLICKA:
      // The column is resized after the parent was told; the parent's answer is passed back but
      // does not stop it.
      set_column_width(lv, nm->iItem, LVSCW_AUTOSIZE);
      return r;
  }
  return r;
}

// The LVM_ messages of the view: item places, hit tests, scrolling and
// redrawing.
LRESULT lvm_view(listview& lv, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case LVM_GETITEMRECT: {
      // On entry r->left holds the LVIR_ code of the part wanted; it is read before the result
      // overwrites the rectangle.
      auto* r = reinterpret_cast<RECT*>(lp);
      if (!r || !valid(lv, static_cast<int>(wp))) return FALSE;
      *r = item_rect(lv, static_cast<int>(wp), r->left);
      return TRUE;
    }
    case LVM_GETSUBITEMRECT: {
      auto* r = reinterpret_cast<RECT*>(lp);
      int i = static_cast<int>(wp);
      // On entry r->top holds the sub-item and r->left the part. Three columns allow 0 to 2, and a
      // view without columns still allows 0, the item itself.
      if (!r || !valid(lv, i) || r->top < 0 || r->top >= std::max(1, column_count(lv))) return FALSE;
      *r = subitem_rect(lv, i, r->top, r->left);
      return TRUE;
    }
    case LVM_GETITEMPOSITION: {
      auto* p = reinterpret_cast<POINT*>(lp);
      if (!p || !valid(lv, static_cast<int>(wp))) return FALSE;
      RECT r = item_rect(lv, static_cast<int>(wp), LVIR_BOUNDS);
      *p = POINT{r.left, r.top};
      return TRUE;
    }
    case LVM_GETSTRINGWIDTHA:
      return lp ? cc::text_width(lv.font, reinterpret_cast<LPCSTR>(lp)) : 0;
    case LVM_HITTEST: return hit_test(lv, reinterpret_cast<LVHITTESTINFO*>(lp), false);
    case LVM_SUBITEMHITTEST: return hit_test(lv, reinterpret_cast<LVHITTESTINFO*>(lp), true);
    case LVM_ENSUREVISIBLE: return ensure_visible(lv, static_cast<int>(wp), lp != 0);
    case LVM_SCROLL: return scroll_by(lv, static_cast<int>(wp), static_cast<int>(lp));
    case LVM_REDRAWITEMS: {
      // Only the rows on the screen need painting, however many were named.
      int shown_first = 0, shown_last = -1;
      visible_rows(lv, &shown_first, &shown_last);
      // The named range is cut to existing items and to the screen: 0 to 9999 with rows 40 to 60
      // showing invalidates 21 items.
      int first = std::max({0, static_cast<int>(wp), shown_first});
      int last = std::min({count(lv) - 1, static_cast<int>(lp), shown_last});
      // Forgetting the last hint makes the next paint of an owner-data view send LVN_ODCACHEHINT
      // again, even for the same rows, whose data may have changed.
      lv.hint_from = lv.hint_to = -1;
      for (int k = first; k <= last; ++k) invalidate_item(lv, k);
      return TRUE;
    }
    case LVM_UPDATE: invalidate_item(lv, static_cast<int>(wp)); return TRUE;
    case LVM_ARRANGE: InvalidateRect(lv.hwnd, nullptr, TRUE); return TRUE;
    case LVM_GETVIEWRECT: {
      // Only the icon views have one: the cells of every item, from the first.
      auto* r = reinterpret_cast<RECT*>(lp);
      DWORD v = view_type(lv);
      if (!r || v == LVS_REPORT || v == LVS_LIST) return FALSE;
      *r = RECT{0, 0, 0, 0};
      // An empty view still succeeds, with a zero rectangle.
      int n = count(lv);
      if (n == 0) return TRUE;
      RECT first = item_rect(lv, 0, LVIR_BOUNDS);
      RECT last = item_rect(lv, n - 1, LVIR_BOUNDS);
      // Counts the items that share the first one's top. With 10 items in lines of 4, per stops at
      // 4, so the right edge comes from item 3 and the bottom from item 9. This relies on items
      // filling lines from left to right and top to bottom.
      int per = 1;
      while (per < n && item_rect(lv, per, LVIR_BOUNDS).top == first.top) ++per;
      RECT end_of_first_line = item_rect(lv, per - 1, LVIR_BOUNDS);
      *r = RECT{first.left, first.top, end_of_first_line.right, last.bottom};
      return TRUE;
    }
    case LVM_GETTOPINDEX: {
      DWORD v = view_type(lv);
      if (v == LVS_REPORT) return lv.top;
      // The list view reads its top index from the visible range, while the report view keeps it
      // in lv.top.
      if (v == LVS_LIST) {
        int first = 0, last = -1;
        visible_rows(lv, &first, &last);
        return first;
      }
      return 0;
    }
    case LVM_GETCOUNTPERPAGE: return rows_per_page(lv);
    case LVM_GETORIGIN: {
      auto* p = reinterpret_cast<POINT*>(lp);
      DWORD v = view_type(lv);
      if (!p || v == LVS_REPORT || v == LVS_LIST) return FALSE;
      // The origin is the first item's place with its sign turned: an item scrolled to y -50 gives
      // an origin of y 50. Without items it is 0, 0.
      RECT b = valid(lv, 0) ? item_rect(lv, 0, LVIR_BOUNDS) : RECT{0, 0, 0, 0};
      *p = POINT{-b.left, -b.top};
      return TRUE;
    }
  }
  return 0;  // the wide forms and the rest: not served by this layer
}

// Messages without a case here go on to lvm_view, which answers 0 for what it does not serve
// either.
LRESULT lvm(listview& lv, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case LVM_GETBKCOLOR: return lv.bk_color;
    case LVM_SETBKCOLOR: lv.bk_color = static_cast<COLORREF>(lp); InvalidateRect(lv.hwnd, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTCOLOR: return lv.text_color;
    case LVM_SETTEXTCOLOR: lv.text_color = static_cast<COLORREF>(lp); InvalidateRect(lv.hwnd, nullptr, TRUE); return TRUE;
    case LVM_GETTEXTBKCOLOR: return lv.text_bk_color;
    case LVM_SETTEXTBKCOLOR: lv.text_bk_color = static_cast<COLORREF>(lp); InvalidateRect(lv.hwnd, nullptr, TRUE); return TRUE;
    // The test keeps wp inside the three slots of images, LVSIL_STATE being the last.
    case LVM_GETIMAGELIST: return wp <= LVSIL_STATE ? reinterpret_cast<LRESULT>(lv.images[wp]) : 0;
    case LVM_SETIMAGELIST: {
      if (wp > LVSIL_STATE) return 0;
      HIMAGELIST old = lv.images[wp];
      // A state list the control owns is destroyed when replaced, and null is returned so the
      // caller never gets a dead handle. Any other old list goes back to the caller undestroyed.
      if (wp == LVSIL_STATE && lv.own_state_images) {
        ImageList_Destroy(old);
        old = nullptr;
        lv.own_state_images = false;
      }
      lv.images[wp] = reinterpret_cast<HIMAGELIST>(lp);
      layout(lv);
      InvalidateRect(lv.hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETITEMCOUNT: return count(lv);
    case LVM_GETITEMA: return get_item(lv, reinterpret_cast<LVITEMA*>(lp));
    case LVM_SETITEMA: return set_item(lv, reinterpret_cast<const LVITEMA*>(lp));
    case LVM_INSERTITEMA: return insert_item(lv, reinterpret_cast<const LVITEMA*>(lp));
    case LVM_DELETEITEM: return delete_item(lv, static_cast<int>(wp));
    case LVM_DELETEALLITEMS: return delete_all(lv, false);
    case LVM_GETCALLBACKMASK: return lv.callback_mask;
    case LVM_SETCALLBACKMASK: lv.callback_mask = static_cast<UINT>(wp); return TRUE;
    case LVM_GETNEXTITEM: return next_item(lv, static_cast<int>(wp), LOWORD(lp));
    case LVM_FINDITEMA: return find_item(lv, static_cast<int>(wp), reinterpret_cast<const LVFINDINFOA*>(lp));
    case LVM_EDITLABELA:
      // Index -1 names no item; it ends an edit in progress instead of starting one.
      if (static_cast<int>(wp) == -1) {
        end_label_edit(lv, true);
        return 0;
      }
      return reinterpret_cast<LRESULT>(edit_label(lv, static_cast<int>(wp)));
    case LVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(lv.edit);
    case LVM_GETCOLUMNA: return get_column(lv, static_cast<int>(wp), reinterpret_cast<LVCOLUMNA*>(lp));
    case LVM_SETCOLUMNA: return set_column(lv, static_cast<int>(wp), reinterpret_cast<const LVCOLUMNA*>(lp));
    case LVM_INSERTCOLUMNA: return insert_column(lv, static_cast<int>(wp), reinterpret_cast<const LVCOLUMNA*>(lp));
    case LVM_DELETECOLUMN: return delete_column(lv, static_cast<int>(wp));
    case LVM_GETCOLUMNWIDTH: return column_width(lv, static_cast<int>(wp));
    // The low word is widened with its sign so the special negative widths survive: 0xFFFF becomes
    // -1, LVSCW_AUTOSIZE, and not a width of 65535.
    case LVM_SETCOLUMNWIDTH: return set_column_width(lv, static_cast<int>(wp), static_cast<SHORT>(LOWORD(lp)));
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(lv.header);
    case LVM_SETITEMSTATE: {
      auto* in = reinterpret_cast<const LVITEMA*>(lp);
      return in ? set_item_state(lv, static_cast<int>(wp), in->state, in->stateMask) : FALSE;
    }
    case LVM_GETITEMSTATE: return item_state(lv, static_cast<int>(wp), static_cast<UINT>(lp));
    case LVM_GETITEMTEXTA: return get_item_text(lv, static_cast<int>(wp), reinterpret_cast<LVITEMA*>(lp));
    case LVM_SETITEMTEXTA: return set_item_text(lv, static_cast<int>(wp), reinterpret_cast<const LVITEMA*>(lp));
    case LVM_SETITEMCOUNT: return set_item_count(lv, static_cast<int>(wp), static_cast<DWORD>(lp));
    // The compare function comes in lp and the caller's value in wp; the two sort messages differ
    // only in the last argument.
    case LVM_SORTITEMS: return sort_items(lv, reinterpret_cast<PFNLVCOMPARE>(lp), static_cast<LPARAM>(wp), false);
    case LVM_SORTITEMSEX: return sort_items(lv, reinterpret_cast<PFNLVCOMPARE>(lp), static_cast<LPARAM>(wp), true);
    case LVM_GETSELECTEDCOUNT: return static_cast<LRESULT>(lv.selected.count());
    case LVM_GETITEMSPACING: {
      // The spacing is the size of the first item's cell, width in the low word and height in the
      // high one. Without items only the height is known and the width is 0.
      RECT b = valid(lv, 0) ? item_rect(lv, 0, LVIR_BOUNDS) : RECT{0, 0, 0, item_height(lv)};
      return MAKELONG(b.right - b.left, b.bottom - b.top);
    }
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      // Taken before the change, as the caller expects the previous style back.
      DWORD old = lv.ex_style;
      set_ex_style(lv, static_cast<DWORD>(wp), static_cast<DWORD>(lp));
      return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return lv.ex_style;
    // The header keeps the column order, so both messages go straight to it and no second copy has
    // to be kept in step.
    case LVM_SETCOLUMNORDERARRAY: return SendMessageA(lv.header, HDM_SETORDERARRAY, wp, lp);
    case LVM_GETCOLUMNORDERARRAY: return SendMessageA(lv.header, HDM_GETORDERARRAY, wp, lp);
    case LVM_SETHOTITEM: {
      int old = lv.hot;
      // The new index is stored before either item is invalidated, so the repaint shows the old
      // one without the hot state and the new one with it.
      lv.hot = static_cast<int>(wp);
      invalidate_item(lv, old);
      invalidate_item(lv, lv.hot);
      return old;
    }
    case LVM_GETHOTITEM: return lv.hot;
    case LVM_GETSELECTIONMARK: return lv.mark;
    case LVM_SETSELECTIONMARK: {
      int old = lv.mark;
      // No repaint follows, because painting does not use the mark.
      lv.mark = static_cast<int>(lp);
      return old;
    }
    case LVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(lv.tips);
    case LVM_SETTOOLTIPS: {
      HWND old = lv.tips;
      // The window set here is destroyed with the control, while the old one goes back to the
      // caller and is no longer the control's to destroy.
      lv.tips = reinterpret_cast<HWND>(wp);
      return reinterpret_cast<LRESULT>(old);
    }
  }
  return lvm_view(lv, msg, wp, lp);
}

// Scrolling, mouse and key messages.
LRESULT input_message(listview& lv, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = lv.hwnd;
  switch (msg) {
    case WM_VSCROLL:
    case WM_HSCROLL:
      // A non-zero lp comes from a scroll bar control, not from the window's own bars, and is
      // ignored.
      if (!lp) on_scroll(lv, msg == WM_VSCROLL ? SB_VERT : SB_HORZ, wp);
      return 0;
    case WM_MOUSEWHEEL:
      on_wheel(lv, wp);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
      relay_to_tips(lv, msg, wp, lp);
      on_button_down(lv, msg, wp, lp);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      // A running thumb drag gets the release first; if it takes it, neither the tooltip nor
      // on_button_up sees the message. Only the left button can end a drag.
      if (msg == WM_LBUTTONUP && on_thumb_drag(lv, msg, lp)) return 0;
      relay_to_tips(lv, msg, wp, lp);
      on_button_up(lv, msg, wp, lp);
      return 0;
    case WM_MOUSEMOVE:
      if (on_thumb_drag(lv, msg, lp)) return 0;
      relay_to_tips(lv, msg, wp, lp);
      return 0;
    case WM_CAPTURECHANGED:
      // When the capture goes to another window no button-up will arrive, so the pressed state and
      // any thumb drag are ended here. A message naming this window itself changes nothing.
      if (reinterpret_cast<HWND>(lp) != hwnd) {
        lv.left_down = false;
        on_thumb_drag(lv, msg, lp);
      }
      return 0;
    case WM_KEYDOWN:
      on_key_down(lv, wp, lp);
      return 0;
    case WM_CHAR:
      on_char(lv, wp);
      return 0;
    case WM_NCLBUTTONDOWN:
      // Presses on the scroll bars are handled by the control itself; every other non-client press
      // keeps the default handling.
      if (wp == HTVSCROLL || wp == HTHSCROLL) {
        on_nc_button_down(lv, wp, lp);
        return 0;
      }
      break;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT dispatch(listview& lv, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = lv.hwnd;
  // Takes 0x1000 to 0x10EF. The whole range ends in lvm, so a message it does not know returns 0
  // and never reaches DefWindowProcA.
  if (msg >= LVM_FIRST && msg < LVM_FIRST + 0xF0) return lvm(lv, msg, wp, lp);
  switch (msg) {
    case WM_CREATE:
      on_create(lv);
      return 0;
    case WM_DESTROY:
      on_destroy(lv);
      return 0;
    case WM_SIZE:
      layout(lv);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_STYLECHANGED:
      if (wp == static_cast<WPARAM>(GWL_STYLE)) {
        auto* ss = reinterpret_cast<const STYLESTRUCT*>(lp);
        // Refreshed first, since header_style and layout below work from this copy.
        lv.style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
        // header_style is given no extended style here, so the header's own drag bit is kept along
        // with its visibility. The other bits, such as HDS_BUTTONS, follow the new list view
        // style.
        DWORD keep = static_cast<DWORD>(GetWindowLongPtrA(lv.header, GWL_STYLE)) & (WS_VISIBLE | HDS_DRAGDROP);
        SetWindowLongPtrA(lv.header, GWL_STYLE, (header_style(style(lv), 0) & ~WS_VISIBLE) | keep);
        // Another view lays the items out anew; other style bits keep the place.
        if (ss && ((ss->styleOld ^ ss->styleNew) & LVS_TYPEMASK)) lv.top = 0;
        layout(lv);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_PAINT: {
      // A DC in wp means the sender wants the control drawn there: the whole client area is
      // painted and BeginPaint is not called.
      if (wp) {
        RECT cr = client_rect(lv);
        paint(lv, reinterpret_cast<HDC>(wp), cr);
        return 0;
      }
      PAINTSTRUCT ps{};
      HDC hdc = BeginPaint(hwnd, &ps);
      // With redraw off nothing is drawn, but BeginPaint and EndPaint still validate the region;
      // otherwise Windows would keep sending WM_PAINT.
      if (lv.redraw) paint(lv, hdc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT cr = client_rect(lv);
      // No WM_ERASEBKGND comes with this message, so the background is filled here first.
      erase(lv, reinterpret_cast<HDC>(wp));
      paint(lv, reinterpret_cast<HDC>(wp), cr);
      return 0;
    }
    case WM_ERASEBKGND:
      if (lv.redraw) erase(lv, reinterpret_cast<HDC>(wp));
      // Non-zero tells Windows that no further erasing is needed, also when nothing was filled, as
      // in the report view, where paint fills its own background.
      return 1;
    case WM_SETREDRAW:
      lv.redraw = wp != 0;
      // Paints were dropped while redraw was off, so turning it on lays out anew and invalidates
      // everything.
      if (lv.redraw) {
        layout(lv);
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      // The focus changes the highlight colours and the focus rectangle, so selected rows must be
      // painted again.
      InvalidateRect(hwnd, nullptr, TRUE);
      NMHDR nm{};
      cc::notify(hwnd, &nm, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
      return 0;
    }
    case WM_SETFONT:
      lv.font = reinterpret_cast<HFONT>(wp);
      // Cleared before layout, so no height measured with the old font is used again.
      lv.line_height = 0;
      SendMessageA(lv.header, WM_SETFONT, wp, 0);
      layout(lv);
      if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(lv.font);
    case WM_GETDLGCODE:
      // Without these a dialog would use the arrow keys to move between controls. Tab and Enter
      // are not asked for and stay with the dialog.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_TIMER:
      on_edit_timer(lv);
      return 0;
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      if (!hdr) return 0;
      if (hdr->hwndFrom == lv.header) return on_header_notify(lv, wp, hdr);
      if (hdr->hwndFrom == lv.tips) return on_tip_notify(lv, hdr);
      return 0;
    }
    case cc::kLvRelayout:
      layout(lv);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETCURSOR:
      // wp names the window under the cursor, so over the header the message takes the default
      // path and the header keeps its own cursor.
      if (LOWORD(lp) == HTCLIENT && reinterpret_cast<HWND>(wp) == hwnd) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case WM_NOTIFYFORMAT:
      // Makes the header send the ANSI notifications, such as HDN_ITEMCLICKA, that
      // on_header_notify tests for.
      return NFR_ANSI;
    case WM_SYSCOLORCHANGE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
  }
  return input_message(lv, msg, wp, lp);
}

}  // namespace
}  // namespace hb::cc::lv

namespace hb::cc {

LRESULT CALLBACK listview_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using hb::cc::lv::listview;
  if (msg == WM_NCCREATE) {
    auto* lv = new listview;  // owned by the window; freed on WM_NCDESTROY
    lv->hwnd = hwnd;
    // Read here so the style is already known when WM_CREATE builds the header from it.
    lv->style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(lv));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  listview* lv = hb::cc::lv::get(hwnd);
  // Some messages arrive before WM_NCCREATE or after the listview is gone; they get the default
  // handling.
  if (!lv) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The pointer is cleared before the delete, so a later message finds null instead of freed
    // memory. on_destroy has already run on WM_DESTROY, while the listview still existed.
    SetWindowLongPtrA(hwnd, 0, 0);
    delete lv;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return hb::cc::lv::dispatch(*lv, msg, wp, lp);
}

}  // namespace hb::cc
