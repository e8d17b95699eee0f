// The tree view's label editing with a real "Edit" child over the label
// (which the parent may subclass while TVN_BEGINLABELEDITA is under way),
// and the info tips of TVS_INFOTIP.
#include <algorithm>
#include <cstring>
#include <vector>

#include "commctrl/treeview.h"

namespace hb::cc::tv {
namespace {

constexpr DWORD kEsAutoHScroll = 0x0080;
constexpr UINT kEmSetSel = 0x00B1;
constexpr char kEditProcProp[] = "HbTreeEditProc";
constexpr int kTipText = 1024;

// The edit's own handling under whatever the parent puts on top: Return
// commits, Esc cancels, losing the focus commits.
LRESULT CALLBACK edit_proc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
  auto original = reinterpret_cast<WNDPROC>(GetPropA(edit, kEditProcProp));
  if (!original) return DefWindowProcA(edit, msg, wp, lp);
  treeview* tv = get(GetParent(edit));
  switch (msg) {
    case WM_GETDLGCODE: return CallWindowProcA(original, edit, msg, wp, lp) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (tv && tv->edit == edit && (wp == VK_RETURN || wp == VK_ESCAPE)) {
        end_label_edit(*tv, wp == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      if (wp == '\r' || wp == 27) return 0;
      break;
    case WM_KILLFOCUS: {
      LRESULT r = CallWindowProcA(original, edit, msg, wp, lp);
      if (tv && tv->edit == edit) end_label_edit(*tv, false);
      return r;
    }
    case WM_NCDESTROY:
      RemovePropA(edit, kEditProcProp);
      SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
      return CallWindowProcA(original, edit, msg, wp, lp);
  }
  return CallWindowProcA(original, edit, msg, wp, lp);
}

HWND make_edit(treeview& tv, node* n) {
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, "Edit", &wc)) return nullptr;
  RECT r{};
  item_rect(tv, n, true, &r);
  RECT cr = client_rect(tv);
  int width = std::max(static_cast<int>(r.right - r.left) + 16, 40);
  width = std::min(width, std::max(40, static_cast<int>(cr.right - r.left)));
  // Hidden until the parent lets the edit begin.
  HWND edit = CreateWindowExA(0, "Edit", n->text.c_str(), WS_CHILD | WS_BORDER | kEsAutoHScroll, r.left, r.top, width,
                              r.bottom - r.top, tv.hwnd, nullptr, nullptr, nullptr);
  if (!edit) return nullptr;
  SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(tv.font ? tv.font : cc::default_font()), FALSE);
  LONG_PTR original = SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(edit_proc));
  SetPropA(edit, kEditProcProp, reinterpret_cast<HANDLE>(original));
  SendMessageA(edit, kEmSetSel, 0, -1);
  return edit;
}

void ensure_tips(treeview& tv) {
  if (tv.tips) return;
  tv.tips = create_callback_tips(tv.hwnd);
}

}  // namespace

HWND edit_label(treeview& tv, node* n) {
  if (tv.edit) end_label_edit(tv, false);
  if (!n) return nullptr;
  cancel_slow_click(tv);
  select(tv, n, TVC_UNKNOWN);
  if (!find(tv, handle(n))) return nullptr;  // a notification deleted it
  if (GetFocus() != tv.hwnd) SetFocus(tv.hwnd);
  ensure_visible(tv, n);
  HWND edit = make_edit(tv, n);
  if (!edit) return nullptr;
  tv.edit = edit;
  tv.edit_item = n;
  std::vector<char> buf(n->text.begin(), n->text.end());
  buf.push_back(0);
  NMTVDISPINFOA di{};
  di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_TEXT;
  di.item.hItem = handle(n);
  di.item.state = n->state | (n == tv.caret ? TVIS_SELECTED : 0);
  di.item.lParam = n->param;
  di.item.pszText = buf.data();
  di.item.cchTextMax = static_cast<int>(buf.size());
  // The edit exists while the parent is asked, so it may subclass it.
  LRESULT refused = cc::notify(tv.hwnd, &di.hdr, TVN_BEGINLABELEDITA);
  if (tv.edit != edit) return nullptr;  // the parent ended it meanwhile
  if (refused) {
    tv.edit = nullptr;
    tv.edit_item = nullptr;
    DestroyWindow(edit);
    return nullptr;
  }
  ShowWindow(edit, SW_SHOW);
  SetFocus(edit);
  return edit;
}

bool end_label_edit(treeview& tv, bool cancel) {
  if (!tv.edit || tv.edit_ending) return false;
  tv.edit_ending = true;
  HWND edit = tv.edit;
  node* n = tv.edit_item;
  int length = GetWindowTextLengthA(edit);
  std::vector<char> buf(static_cast<size_t>(length) + 1, 0);
  GetWindowTextA(edit, buf.data(), length + 1);
  NMTVDISPINFOA di{};
  di.item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_TEXT;
  di.item.hItem = handle(n);
  di.item.lParam = n ? n->param : 0;
  di.item.pszText = cancel ? nullptr : buf.data();
  di.item.cchTextMax = length + 1;
  // The edit stays the tree's edit control while the parent reads it.
  LRESULT accepted = cc::notify(tv.hwnd, &di.hdr, TVN_ENDLABELEDITA);
  if (!cancel && accepted && n && find(tv, handle(n))) {
    TVITEMA it{};
    it.mask = TVIF_HANDLE | TVIF_TEXT;
    it.hItem = handle(n);
    it.pszText = buf.data();
    set_item(tv, &it);
  }
  tv.edit = nullptr;
  tv.edit_item = nullptr;
  bool had_focus = GetFocus() == edit;
  DestroyWindow(edit);
  if (had_focus) SetFocus(tv.hwnd);
  tv.edit_ending = false;
  return true;
}

void update_tips(treeview& tv) {
  // TVS_NOTOOLTIPS keeps every tip away, the info tips included.
  if ((style(tv) & TVS_INFOTIP) && !(style(tv) & TVS_NOTOOLTIPS)) {
    ensure_tips(tv);
  } else if (tv.tips) {
    DestroyWindow(tv.tips);
    tv.tips = nullptr;
  }
}

void relay_to_tips(treeview& tv, UINT msg, WPARAM wp, LPARAM lp) {
  if (!tv.tips) return;
  if (msg == WM_MOUSEMOVE) {
    TVHITTESTINFO hi{};
    hi.pt = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    node* n = hit_test(tv, &hi);
    if (!(hi.flags & (TVHT_ONITEMICON | TVHT_ONITEMLABEL))) n = nullptr;
    if (n != tv.tip_item) {
      // Another item: the tip starts over for it.
      SendMessageA(tv.tips, TTM_POP, 0, 0);
      tv.tip_item = n;
    }
  }
  MSG m{};
  m.hwnd = tv.hwnd;
  m.message = msg;
  m.wParam = wp;
  m.lParam = lp;
  SendMessageA(tv.tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

LRESULT on_tip_notify(treeview& tv, NMHDR* hdr) {
  if (hdr->code != TTN_GETDISPINFOA) return 0;
  auto* di = reinterpret_cast<NMTTDISPINFOA*>(hdr);
  tv.tip_text.clear();
  if (node* n = tv.tip_item) {
    // The parent gets the label when it does not fit, to show or change.
    std::vector<char> buf(kTipText, 0);
    RECT r{};
    if (item_rect(tv, n, true, &r) && r.right > client_rect(tv).right) cc::copy_text(n->text, buf.data(), kTipText);
    NMTVGETINFOTIPA it{};
    it.pszText = buf.data();
    it.cchTextMax = kTipText;
    it.hItem = handle(n);
    it.lParam = n->param;
    cc::notify(tv.hwnd, &it.hdr, TVN_GETINFOTIPA);
    buf[kTipText - 1] = 0;
    // The parent may point at a text of its own instead.
    if (it.pszText) tv.tip_text.assign(it.pszText, strnlen(it.pszText, kTipText - 1));
  }
  di->lpszText = const_cast<LPSTR>(tv.tip_text.c_str());
  return 0;
}

}  // namespace hb::cc::tv
