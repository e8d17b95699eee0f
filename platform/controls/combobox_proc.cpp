// The combo box's window procedure: creation of its edit and list, the
// window messages and the CB_ messages, each handed to the part that serves
// it; the CB_ messages that the list box serves as they are go to it.
#include "controls/combobox.h"

namespace hb::ctl {
namespace combobox {
namespace {

void on_nc_create(HWND hwnd) {
  auto* s = attach<combo_state>(hwnd);
  s->hwnd = hwnd;
  // Scroll bars named in the style belong to the list, not the field.
  DWORD st = style_of(hwnd);
  s->list_scroll = st & (WS_VSCROLL | WS_HSCROLL);
  if (s->list_scroll) SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(st & ~(WS_VSCROLL | WS_HSCROLL)));
}

DWORD list_style(const combo_state& s, DWORD st) {
  DWORD lst = s.list_scroll | WS_VSCROLL | WS_BORDER | LBS_COMBOBOX | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  if (st & CBS_SORT) lst |= LBS_SORT;
  if (st & CBS_HASSTRINGS) lst |= LBS_HASSTRINGS;
  if (st & CBS_OWNERDRAWFIXED) lst |= LBS_OWNERDRAWFIXED;
  if (st & CBS_OWNERDRAWVARIABLE) lst |= LBS_OWNERDRAWVARIABLE;
  if (st & CBS_DISABLENOSCROLL) lst |= LBS_DISABLENOSCROLL;
  return lst;
}

// The list sits below the field of a simple combo box and is a pop-up of
// the top-level window otherwise; the edit is the field unless the style
// is a drop-down list.
void create_parts(combo_state& s, const CREATESTRUCTA& cs) {
  DWORD st = static_cast<DWORD>(cs.style);
  DWORD lst = list_style(s, st);
  if ((st & 3) == CBS_SIMPLE) {
    s.list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_COMBOLBOXA, "", lst | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, s.hwnd,
                             reinterpret_cast<HMENU>(kListId), cs.hInstance, s.hwnd);
  } else {
    s.list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WC_COMBOLBOXA, "", lst | WS_POPUP, 0, 0, 0, 0,
                             GetAncestor(s.hwnd, GA_ROOT), nullptr, cs.hInstance, s.hwnd);
  }
  if ((st & 3) != CBS_DROPDOWNLIST) {
    DWORD est = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
    if (st & CBS_UPPERCASE) est |= ES_UPPERCASE;
    if (st & CBS_LOWERCASE) est |= ES_LOWERCASE;
    s.edit = CreateWindowExA((st & 3) == CBS_SIMPLE ? WS_EX_CLIENTEDGE : 0, WC_EDITA, "", est, 0, 0, 0, 0, s.hwnd,
                             reinterpret_cast<HMENU>(kEditId), cs.hInstance, nullptr);
  }
}

void on_create(combo_state& s, const CREATESTRUCTA& cs) {
  DWORD st = static_cast<DWORD>(cs.style);
  s.field_height = font_height(nullptr) + 8;
  if (st & CBS_OWNERDRAWFIXED) {
    MEASUREITEMSTRUCT mi{ODT_COMBOBOX, static_cast<UINT>(id_of(s.hwnd)), static_cast<UINT>(-1), 0,
                         static_cast<UINT>(font_height(nullptr)), 0};
    send_owner_record(GetParent(s.hwnd), WM_MEASUREITEM, mi);
    if (mi.itemHeight) s.field_height = static_cast<int>(mi.itemHeight) + 6;
  }
  s.drop_height = cs.cy;
  create_parts(s, cs);
  if ((st & 3) != CBS_SIMPLE) SetWindowPos(s.hwnd, nullptr, 0, 0, cs.cx, s.field_height, SWP_NOMOVE | SWP_NOZORDER);
  layout(s);
}

// Owner-draw requests of the list reach the parent as the combo box's.
LRESULT forward_owner_draw(HWND hwnd, UINT msg, LPARAM lparam) {
  UINT id = static_cast<UINT>(id_of(hwnd));
  switch (msg) {
    case WM_DRAWITEM: {
      auto* di = lparam_as<DRAWITEMSTRUCT>(lparam);
      di->CtlType = ODT_COMBOBOX;
      di->CtlID = id;
      break;
    }
    case WM_MEASUREITEM: {
      auto* mi = lparam_as<MEASUREITEMSTRUCT>(lparam);
      mi->CtlType = ODT_COMBOBOX;
      mi->CtlID = id;
      break;
    }
    case WM_DELETEITEM: {
      auto* di = lparam_as<DELETEITEMSTRUCT>(lparam);
      di->CtlType = ODT_COMBOBOX;
      di->CtlID = id;
      di->hwndItem = hwnd;
      break;
    }
    case WM_COMPAREITEM: {
      auto* ci = lparam_as<COMPAREITEMSTRUCT>(lparam);
      ci->CtlType = ODT_COMBOBOX;
      ci->CtlID = id;
      ci->hwndItem = hwnd;
      break;
    }
  }
  return SendMessageA(GetParent(hwnd), msg, id, lparam);
}

// The CB_ messages that the combo box serves itself.
LRESULT cbm(combo_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case CB_SETCURSEL: return set_cur_sel(s, wp);
    case CB_SELECTSTRING: return select_string(s, wp, lp);
    case CB_RESETCONTENT: return reset_content(s);
    case CB_SHOWDROPDOWN:
      if (wp) drop_down(s);
      else close_up(s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s.dropped;
    case CB_GETDROPPEDCONTROLRECT: return dropped_control_rect(s, lparam_as<RECT>(lp));
    case CB_SETDROPPEDWIDTH:
      s.dropped_width = wparam_int(wp);
      return s.dropped_width;
    case CB_GETDROPPEDWIDTH: return dropped_width(s);
    case CB_SETITEMHEIGHT: return set_item_height(s, wp, lp);
    case CB_GETITEMHEIGHT: return get_item_height(s, wp);
    case CB_LIMITTEXT:
      if (!s.edit) return CB_ERR;
      SendMessageA(s.edit, EM_LIMITTEXT, wp, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!s.edit) return CB_ERR;
      return SendMessageA(s.edit, EM_GETSEL, wp, lp);
    case CB_SETEDITSEL:
      if (!s.edit) return CB_ERR;
      SendMessageA(s.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lp))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lp))));
      return TRUE;
  }
  return DefWindowProcA(s.hwnd, msg, wp, lp);
}

LRESULT dispatch(combo_state& s, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = s.hwnd;
  switch (msg) {
    case WM_CREATE:
      on_create(s, *lparam_as<CREATESTRUCTA>(lp));
      return 0;
    case WM_DESTROY:
      if (s.list && !simple(s)) DestroyWindow(s.list);
      s.list = nullptr;
      return 0;
    case WM_SIZE:
      layout(s);
      return 0;
    case WM_GETDLGCODE: return dlg_code(s, lparam_as<const MSG>(lp));
    case WM_SETFONT:
      set_font(s, wp, lp);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_SETTEXT: return set_text(s, wp, lp);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return get_text(s, msg, wp, lp);
    case WM_ENABLE:
      if (s.edit) EnableWindow(s.edit, static_cast<BOOL>(wp));
      EnableWindow(s.list, static_cast<BOOL>(wp));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      on_set_focus(s);
      return 0;
    case WM_KILLFOCUS:
      on_kill_focus(s);
      return 0;
    case WM_LBUTTONDOWN:
      on_button_down(s, lparam_point(lp));
      return 0;
    case WM_KEYDOWN:
      on_key_down(s, wp);
      return 0;
    case WM_CHAR:
      on_char(s, wp);
      return 0;
    case WM_COMMAND:
      on_command(s, wp, lp);
      return 0;
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM: return forward_owner_draw(hwnd, msg, lp);
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: return SendMessageA(GetParent(hwnd), msg, wp, reinterpret_cast<LPARAM>(hwnd));
    case WM_ERASEBKGND:
    case WM_PAINT: return paint_message(hwnd, msg, paint);
  }
  return cbm(s, msg, wp, lp);
}

}  // namespace
}  // namespace combobox

LRESULT CALLBACK combobox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  using combobox::combo_state;
  if (msg == WM_NCCREATE) {
    combobox::on_nc_create(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  auto* s = state<combo_state>(hwnd);
  if (!s) return DefWindowProcA(hwnd, msg, wparam, lparam);
  if (UINT lm = combobox::list_message(msg)) return SendMessageA(s->list, lm, wparam, lparam);
  if (msg == WM_NCDESTROY) {
    detach<combo_state>(hwnd);
    return DefWindowProcA(hwnd, msg, wparam, lparam);
  }
  return combobox::dispatch(*s, msg, wparam, lparam);
}

}  // namespace hb::ctl
