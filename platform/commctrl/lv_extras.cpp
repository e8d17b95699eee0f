// The list view's extras: extended styles (check boxes with their own state
// images, header drag and drop, info and label tips) and label editing with
// an "Edit" control.
#include <algorithm>
#include <cstring>

#include "commctrl/listview.h"

namespace hb::cc::lv {
namespace {

constexpr DWORD kEsAutoHScroll = 0x0080;
constexpr UINT kEmSetSel = 0x00B1;
// Window property that keeps the edit control's own procedure: edit_label sets it, edit_proc reads
// it on every message and removes it on WM_NCDESTROY.
constexpr char kEditProcProp[] = "HbListEditProc";
constexpr int kTipText = 1024;

// Creates the tip window on first need. Turning the tip styles off again leaves it in place;
// on_tip_notify then answers with an empty text.
void ensure_tips(listview& lv) {
  if (lv.tips) return;
  lv.tips = create_callback_tips(lv.hwnd);
}

// Tells whether a cell's text is wider than its label once the padding is taken off: a sub-item
// label 100 pixels wide has room for 88. set_column_width adds the same 4 and 12 pixels when it
// fits a column to its text, so the two places have to agree.
bool truncated(listview& lv, int i, int sub, const std::string& text) {
  RECT r = sub == 0 ? item_rect(lv, i, LVIR_LABEL) : subitem_rect(lv, i, sub, LVIR_LABEL);
  int room = static_cast<int>(r.right - r.left) - (sub == 0 ? 4 : 12);
  return cc::text_width(lv.font ? lv.font : cc::default_font(), text) > room;
}

// Sits in front of the edit control's procedure to turn Enter, Escape and loss of focus into
// end_label_edit. Messages it does not handle go on to the original procedure, found through the
// window property.
LRESULT CALLBACK edit_proc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  auto original = reinterpret_cast<WNDPROC>(GetPropA(edit, kEditProcProp));
  listview* lv = get(GetParent(edit));
  if (!original) return DefWindowProcA(edit, msg, wp, lp);
  switch (msg) {
    case WM_GETDLGCODE:
      // In a dialog, Enter and Escape would otherwise go to the default and cancel buttons instead
      // of the edit.
      return CallWindowProcA(original, edit, msg, wp, lp) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (lv && (wp == VK_RETURN || wp == VK_ESCAPE)) {
        // This destroys the edit window, so the message must not be passed on to it afterwards.
        end_label_edit(*lv, wp == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      // Enter and Escape also arrive as characters, which a single-line edit answers with a beep.
      if (wp == '\r' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      // The control handles the focus loss first, while its window still exists; end_label_edit
      // then destroys it.
      LRESULT r = CallWindowProcA(original, edit, msg, wp, lp);
      if (lv) end_label_edit(*lv, false);
      return r;
    }
    case WM_NCDESTROY:
      // The original procedure is already in a local variable, so it can still get this last
      // message after the property is gone.
      RemovePropA(edit, kEditProcProp);
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      return CallWindowProcA(original, edit, msg, wp, lp);
  }
  return CallWindowProcA(original, edit, msg, wp, lp);
}

}  // namespace

void set_ex_style(listview& lv, DWORD mask, DWORD value) {
  // A zero mask means that the value replaces the whole style; otherwise bits outside the mask
  // keep their setting.
  if (mask == 0) mask = 0xFFFFFFFFu;
  DWORD old = lv.ex_style;
  lv.ex_style = (old & ~mask) | (value & mask);
  // The work below hangs on bits that really change, so setting check boxes a second time does not
  // touch the items' checks.
  DWORD turned_on = lv.ex_style & ~old, turned_off = old & ~lv.ex_style;
  if (turned_on & LVS_EX_CHECKBOXES) {
    // A state image list that is already set is kept. The one made here is marked as owned, which
    // is what allows it to be destroyed when check boxes go off.
    if (!lv.images[LVSIL_STATE]) {
      lv.images[LVSIL_STATE] = make_check_images();
      lv.own_state_images = true;
    }
    // State image 1 is the unchecked box. Items that already carry a state image keep it.
    for (auto& it : lv.items)
      if (!(it.state & LVIS_STATEIMAGEMASK)) it.state |= INDEXTOSTATEIMAGEMASK(1);
  }
  if (turned_off & LVS_EX_CHECKBOXES) {
    if (lv.own_state_images) ImageList_Destroy(lv.images[LVSIL_STATE]);
    if (lv.own_state_images) lv.images[LVSIL_STATE] = nullptr;
    lv.own_state_images = false;
    for (auto& it : lv.items) it.state &= ~LVIS_STATEIMAGEMASK;
  }
  if ((turned_on | turned_off) & LVS_EX_HEADERDRAGDROP) {
    LONG_PTR hs = GetWindowLongPtrA(lv.header, GWL_STYLE);
    hs = (lv.ex_style & LVS_EX_HEADERDRAGDROP) ? (hs | HDS_DRAGDROP) : (hs & ~static_cast<LONG_PTR>(HDS_DRAGDROP));
    SetWindowLongPtrA(lv.header, GWL_STYLE, hs);
  }
  if (lv.ex_style & (LVS_EX_INFOTIP | LVS_EX_LABELTIP)) ensure_tips(lv);
  layout(lv);
  InvalidateRect(lv.hwnd, nullptr, TRUE);
}

void relay_to_tips(listview& lv, UINT msg, WPARAM wp, LPARAM lp) {
  if (!lv.tips) return;
  if (msg == WM_MOUSEMOVE) {
    LVHITTESTINFO hi{};
    hi.pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    hit_test(lv, &hi, true);
    // Off the items the sub-item counts as -1 whatever column the mouse is over, so moves across
    // empty space do not restart the tip.
    int sub = hi.iItem >= 0 ? hi.iSubItem : -1;
    if (hi.iItem != lv.tip_item || sub != lv.tip_subitem) {
      // Another cell: the tip starts over for it.
      SendMessageA(lv.tips, TTM_POP, 0, 0);
      lv.tip_item = hi.iItem;
      lv.tip_subitem = sub;
    }
  }
  // Relayed after the cell is recorded, because a text request that follows is answered from
  // tip_item and tip_subitem.
  MSG m{};
  m.hwnd = lv.hwnd;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  SendMessageA(lv.tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

// Finds the tip text for the cell that relay_to_tips recorded. With LVS_EX_INFOTIP the parent is
// asked first; if that yields nothing, LVS_EX_LABELTIP shows the cell's own text, provided it is
// cut off.
LRESULT on_tip_notify(listview& lv, NMHDR* hdr) {
  if (hdr->code != TTN_GETDISPINFOA) return 0;
  auto* di = reinterpret_cast<NMTTDISPINFOA*>(hdr);
  lv.tip_text.clear();
  int i = lv.tip_item, sub = std::max(0, lv.tip_subitem);
  if (valid(lv, i)) {
    std::string text = get_cell(lv, i, sub, false).text;
    bool folded = truncated(lv, i, sub, text);
    if (lv.ex_style & LVS_EX_INFOTIP) {
      std::vector<char> buf(kTipText, 0);
      // The parent starts from the full text when the label is cut off and may extend it;
      // otherwise it gets an empty buffer and LVGIT_UNFOLDED.
      if (folded) cc::copy_text(text, buf.data(), kTipText);
      NMLVGETINFOTIPA it{};
      it.dwFlags = folded ? 0 : LVGIT_UNFOLDED;
      it.pszText = buf.data();
      it.cchTextMax = kTipText;
      it.iItem = i;
      it.iSubItem = sub;
      if (!owner_data(lv)) it.lParam = lv.items[static_cast<size_t>(i)].param;
      cc::notify(lv.hwnd, &it.hdr, LVN_GETINFOTIPA);
      // The parent wrote into the buffer, so the terminator is set again before it is read as a
      // string.
      buf[kTipText - 1] = 0;
      lv.tip_text = buf.data();
    }
    if (lv.tip_text.empty() && (lv.ex_style & LVS_EX_LABELTIP) && folded) lv.tip_text = text;
  }
  // The pointer is used after this function returns, so the text lives in the list view and stays
  // until the next request.
  di->lpszText = const_cast<LPSTR>(lv.tip_text.c_str());
  return 0;
}

HWND edit_label(listview& lv, int i) {
  // An edit in progress is committed first. That notifies the parent, which may delete items, so
  // the index is checked after it.
  if (lv.edit) end_label_edit(lv, false);
  if (!valid(lv, i)) return nullptr;
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, "Edit", &wc)) return nullptr;  // no edit control in this process
  if (GetFocus() != lv.hwnd) SetFocus(lv.hwnd);
  // Scrolling comes before item_rect is read, or the edit would be placed where the label used to
  // be.
  ensure_visible(lv, i, false);
  std::string text = get_cell(lv, i, 0, false).text;
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back(0);
  NMLVDISPINFOA di{};
  di.item.mask = LVIF_TEXT | LVIF_PARAM;
  di.item.iItem = i;
  di.item.pszText = buf.data();
  di.item.cchTextMax = static_cast<int>(buf.size());
  if (!owner_data(lv)) di.item.lParam = lv.items[static_cast<size_t>(i)].param;
  if (cc::notify(lv.hwnd, &di.hdr, LVN_BEGINLABELEDITA)) return nullptr;  // the parent refused
  RECT r = item_rect(lv, i, LVIR_LABEL);
  int width = std::max(static_cast<int>(r.right - r.left), cc::text_width(lv.font, text) + 16);
  HWND edit = CreateWindowExA(0, "Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER | kEsAutoHScroll, r.left,
                              r.top, width, r.bottom - r.top, lv.hwnd, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(lv.font ? lv.font : cc::default_font()), FALSE);
  LONG_PTR original = SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_proc));
  SetPropA(edit, kEditProcProp, reinterpret_cast<HANDLE>(original));
  SendMessageA(edit, kEmSetSel, 0, -1);
  // Recorded before the focus moves, since the WM_KILLFOCUS path ends the edit through lv.edit.
  lv.edit = edit;
  lv.edit_item = i;
  SetFocus(edit);
  return edit;
}

// Reads the text, lets the parent accept or refuse it, stores it, then destroys the edit. The
// edit_ending flag stops re-entry: both the parent's handler and DestroyWindow can take the focus
// from the edit, which leads back here.
void end_label_edit(listview& lv, bool cancel) {
  if (!lv.edit || lv.edit_ending) return;
  lv.edit_ending = true;
  HWND edit = lv.edit;
  int i = lv.edit_item;
  int n = GetWindowTextLengthA(edit);
  std::vector<char> buf(static_cast<size_t>(n) + 1, 0);
  GetWindowTextA(edit, buf.data(), n + 1);
  NMLVDISPINFOA di{};
  di.item.mask = LVIF_TEXT | LVIF_PARAM;
  di.item.iItem = i;
  // A null text tells the parent that the edit was cancelled.
  di.item.pszText = cancel ? nullptr : buf.data();
  di.item.cchTextMax = n + 1;
  if (!owner_data(lv) && valid(lv, i)) di.item.lParam = lv.items[static_cast<size_t>(i)].param;
  LRESULT keep = cc::notify(lv.hwnd, &di.hdr, LVN_ENDLABELEDITA);
  // A nonzero answer accepts the text. The index is checked again because the handler may have
  // deleted the item; in owner-data mode storing the text is the parent's job.
  if (!cancel && keep && valid(lv, i) && !owner_data(lv)) {
    LVITEMA it{};
    it.pszText = buf.data();
    set_item_text(lv, i, &it);
  }
  lv.edit = nullptr;
  lv.edit_item = -1;
  // Asked while the window still exists. If the user ended the edit by clicking elsewhere, the
  // focus stays there.
  bool had_focus = GetFocus() == edit;
  DestroyWindow(edit);
  if (had_focus) SetFocus(lv.hwnd);
  lv.edit_ending = false;
  invalidate_item(lv, i);
}

}  // namespace hb::cc::lv
