// The combo box: a selection field (an edit for the simple and drop-down
// kinds) over a list box, shown below it (simple) or dropped down as a
// pop-up ("ComboLBox"). Its CB_ messages go to the list box, and the
// notifications of both parts reach the parent as CBN_ codes.
#include <algorithm>
#include <cstring>

#include "controls/control_base.h"

namespace hb::ctl {
namespace {

constexpr int kEditId = 1001;
constexpr int kListId = 1000;

struct combo_state {
  HWND edit = nullptr, list = nullptr;
  HFONT font = nullptr;
  bool dropped = false, focused = false;
  int drop_height = 100;
  int field_height = 20;
  int dropped_width = 0;
  DWORD list_scroll = 0;
};

DWORD kind(HWND h) { return style_of(h) & 3; }
bool simple(HWND h) { return kind(h) == CBS_SIMPLE; }
bool drop_list(HWND h) { return kind(h) == CBS_DROPDOWNLIST; }
int button_width() { return GetSystemMetrics(SM_CXVSCROLL); }

void cb_notify(HWND hwnd, UINT code) { notify(hwnd, code); }

std::string item_text(HWND list, int i) {
  LRESULT n = SendMessageA(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
  if (n == LB_ERR) return {};
  std::string t(static_cast<size_t>(std::max<LRESULT>(n, sizeof(ULONG_PTR))) + 1, '\0');
  SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(t.data()));
  t.resize(std::strlen(t.c_str()));
  return t;
}

// The field shows the selection.
void show_selection(HWND hwnd, combo_state* s) {
  int cur = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
  if (s->edit) {
    std::string t = cur >= 0 ? item_text(s->list, cur) : std::string();
    // The edit's own EN_CHANGE would read as the user's typing.
    HWND edit = s->edit;
    s->edit = nullptr;
    SetWindowTextA(edit, t.c_str());
    SendMessageA(edit, EM_SETSEL, 0, -1);
    s->edit = edit;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
}

void layout(HWND hwnd, combo_state* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (simple(hwnd)) {
    MoveWindow(s->edit, 0, 0, r.right, s->field_height, TRUE);
    MoveWindow(s->list, 0, s->field_height, r.right, std::max(0, static_cast<int>(r.bottom) - s->field_height), TRUE);
  } else if (s->edit) {
    MoveWindow(s->edit, 2, 2, std::max(0, static_cast<int>(r.right) - button_width() - 4),
               std::max(0, s->field_height - 4), TRUE);
  }
}

void close_up(HWND hwnd, combo_state* s, bool ok) {
  if (!s->dropped) return;
  s->dropped = false;
  ShowWindow(s->list, SW_HIDE);
  if (GetCapture() == hwnd) ReleaseCapture();
  cb_notify(hwnd, ok ? CBN_SELENDOK : CBN_SELENDCANCEL);
  cb_notify(hwnd, CBN_CLOSEUP);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void drop_down(HWND hwnd, combo_state* s) {
  if (s->dropped || simple(hwnd)) return;
  cb_notify(hwnd, CBN_DROPDOWN);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  int w = std::max(static_cast<int>(wr.right - wr.left), s->dropped_width);
  int count = static_cast<int>(SendMessageA(s->list, LB_GETCOUNT, 0, 0));
  int ih = static_cast<int>(SendMessageA(s->list, LB_GETITEMHEIGHT, 0, 0));
  int h = std::min(std::max(s->drop_height - s->field_height, ih + 2), std::max(1, count) * ih + 2);
  SetWindowPos(s->list, HWND_TOPMOST, wr.left, wr.bottom, w, h, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  s->dropped = true;
  int cur = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
  if (cur >= 0) SendMessageA(s->list, LB_SETTOPINDEX, static_cast<WPARAM>(cur), 0);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void user_select(HWND hwnd, combo_state* s, int i) {
  int count = static_cast<int>(SendMessageA(s->list, LB_GETCOUNT, 0, 0));
  if (!count) return;
  i = std::clamp(i, 0, count - 1);
  if (i == static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0))) return;
  SendMessageA(s->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
  show_selection(hwnd, s);
  cb_notify(hwnd, CBN_SELCHANGE);
}

void paint(HWND hwnd, HDC dc) {
  auto* s = state<combo_state>(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH face = control_brush(hwnd, dc, WM_CTLCOLORSTATIC);
  if (face) FillRect(dc, &r, face);
  if (simple(hwnd)) return;
  RECT field{0, 0, r.right, s->field_height};
  DrawEdge(dc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  HBRUSH back = control_brush(hwnd, dc, drop_list(hwnd) ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
  FillRect(dc, &field, back ? back : GetSysColorBrush(COLOR_WINDOW));
  RECT button{field.right - button_width(), field.top, field.right, field.bottom};
  DrawFrameControl(dc, &button, DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | (s->dropped ? DFCS_PUSHED : 0) | (IsWindowEnabled(hwnd) ? 0 : DFCS_INACTIVE));
  if (!drop_list(hwnd)) return;
  RECT text{field.left + 1, field.top + 1, button.left - 1, field.bottom - 1};
  int cur = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
  DWORD st = style_of(hwnd);
  if (st & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) {
    UINT state = ODS_COMBOBOXEDIT | (s->focused && !s->dropped ? ODS_SELECTED | ODS_FOCUS : 0) |
                 (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    DRAWITEMSTRUCT di{ODT_COMBOBOX, static_cast<UINT>(id_of(hwnd)), static_cast<UINT>(cur), ODA_DRAWENTIRE, state,
                      hwnd, dc, text,
                      cur >= 0 ? static_cast<ULONG_PTR>(SendMessageA(s->list, LB_GETITEMDATA, cur, 0)) : 0};
    SendMessageA(GetParent(hwnd), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
    return;
  }
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  SetBkMode(dc, TRANSPARENT);
  if (s->focused && !s->dropped) {
    FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  } else if (!IsWindowEnabled(hwnd)) {
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  }
  if (cur >= 0) {
    std::string t = item_text(s->list, cur);
    RECT tr = text;
    tr.left += 2;
    DrawTextA(dc, t.c_str(), -1, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (s->focused && !s->dropped) DrawFocusRect(dc, &text);
  SelectObject(dc, old);
}

// Owner-draw requests of the list reach the parent as the combo box's.
LRESULT forward_owner_draw(HWND hwnd, UINT msg, LPARAM lparam) {
  UINT id = static_cast<UINT>(id_of(hwnd));
  switch (msg) {
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
      di->CtlType = ODT_COMBOBOX;
      di->CtlID = id;
      break;
    }
    case WM_MEASUREITEM: {
      auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      mi->CtlType = ODT_COMBOBOX;
      mi->CtlID = id;
      break;
    }
    case WM_DELETEITEM: {
      auto* di = reinterpret_cast<DELETEITEMSTRUCT*>(lparam);
      di->CtlType = ODT_COMBOBOX;
      di->CtlID = id;
      di->hwndItem = hwnd;
      break;
    }
    case WM_COMPAREITEM: {
      auto* ci = reinterpret_cast<COMPAREITEMSTRUCT*>(lparam);
      ci->CtlType = ODT_COMBOBOX;
      ci->CtlID = id;
      ci->hwndItem = hwnd;
      break;
    }
  }
  return SendMessageA(GetParent(hwnd), msg, id, lparam);
}

UINT list_message(UINT msg) {
  switch (msg) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETLBTEXTLEN: return LB_GETTEXTLEN;
    case CB_FINDSTRING: return LB_FINDSTRING;
    case CB_FINDSTRINGEXACT: return LB_FINDSTRINGEXACT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
  }
  return 0;
}

}  // namespace

LRESULT CALLBACK combobox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* s = state<combo_state>(hwnd);
  if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wparam, lparam);
  if (UINT lm = s ? list_message(msg) : 0) return SendMessageA(s->list, lm, wparam, lparam);
  switch (msg) {
    case WM_NCCREATE: {
      s = attach<combo_state>(hwnd);
      // Scroll bars named in the style belong to the list, not the field.
      DWORD st = style_of(hwnd);
      s->list_scroll = st & (WS_VSCROLL | WS_HSCROLL);
      if (s->list_scroll) SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(st & ~(WS_VSCROLL | WS_HSCROLL)));
      break;
    }
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
      DWORD st = static_cast<DWORD>(cs->style);
      s->field_height = font_height(nullptr) + 8;
      if (st & CBS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT mi{ODT_COMBOBOX, static_cast<UINT>(id_of(hwnd)), static_cast<UINT>(-1), 0,
                             static_cast<UINT>(font_height(nullptr)), 0};
        SendMessageA(GetParent(hwnd), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
        if (mi.itemHeight) s->field_height = static_cast<int>(mi.itemHeight) + 6;
      }
      s->drop_height = cs->cy;
      DWORD lst = s->list_scroll | WS_VSCROLL | WS_BORDER | LBS_COMBOBOX | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
      if (st & CBS_SORT) lst |= LBS_SORT;
      if (st & CBS_HASSTRINGS) lst |= LBS_HASSTRINGS;
      if (st & CBS_OWNERDRAWFIXED) lst |= LBS_OWNERDRAWFIXED;
      if (st & CBS_OWNERDRAWVARIABLE) lst |= LBS_OWNERDRAWVARIABLE;
      if (st & CBS_DISABLENOSCROLL) lst |= LBS_DISABLENOSCROLL;
      if ((st & 3) == CBS_SIMPLE) {
        s->list = CreateWindowExA(WS_EX_CLIENTEDGE, WC_COMBOLBOXA, "", lst | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                                  reinterpret_cast<HMENU>(kListId), cs->hInstance, hwnd);
      } else {
        s->list = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, WC_COMBOLBOXA, "", lst | WS_POPUP, 0, 0, 0, 0,
                                  GetAncestor(hwnd, GA_ROOT), nullptr, cs->hInstance, hwnd);
      }
      if ((st & 3) != CBS_DROPDOWNLIST) {
        DWORD est = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;
        if (st & CBS_UPPERCASE) est |= ES_UPPERCASE;
        if (st & CBS_LOWERCASE) est |= ES_LOWERCASE;
        s->edit = CreateWindowExA((st & 3) == CBS_SIMPLE ? WS_EX_CLIENTEDGE : 0, WC_EDITA, "", est, 0, 0, 0, 0, hwnd,
                                  reinterpret_cast<HMENU>(kEditId), cs->hInstance, nullptr);
      }
      if ((st & 3) != CBS_SIMPLE) SetWindowPos(hwnd, nullptr, 0, 0, cs->cx, s->field_height, SWP_NOMOVE | SWP_NOZORDER);
      layout(hwnd, s);
      return 0;
    }
    case WM_DESTROY:
      if (s->list && !simple(hwnd)) DestroyWindow(s->list);
      s->list = nullptr;
      return 0;
    case WM_NCDESTROY:
      detach<combo_state>(hwnd);
      return DefWindowProcA(hwnd, msg, wparam, lparam);
    case WM_SIZE:
      layout(hwnd, s);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      auto* m = reinterpret_cast<const MSG*>(lparam);
      if (s->dropped && m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wparam);
      if (!(style_of(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE))) {
        s->field_height = font_height(s->font) + 8;
        if (!simple(hwnd)) {
          RECT r;
          GetWindowRect(hwnd, &r);
          SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, s->field_height, SWP_NOMOVE | SWP_NOZORDER);
        }
      }
      if (s->edit) SendMessageA(s->edit, WM_SETFONT, wparam, lparam);
      SendMessageA(s->list, WM_SETFONT, wparam, lparam);
      layout(hwnd, s);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
      if (s->edit) return SendMessageA(s->edit, WM_SETTEXT, wparam, lparam);
      {
        LRESULT i = SendMessageA(s->list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lparam);
        if (i == LB_ERR) return CB_ERR;
        SendMessageA(s->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        show_selection(hwnd, s);
        return TRUE;
      }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      if (s->edit) return SendMessageA(s->edit, msg, wparam, lparam);
      int cur = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
      std::string t = cur >= 0 ? item_text(s->list, cur) : std::string();
      if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(t.size());
      auto* buf = reinterpret_cast<char*>(lparam);
      if (!buf || !wparam) return 0;
      size_t n = std::min(t.size(), static_cast<size_t>(wparam) - 1);
      std::memcpy(buf, t.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_ENABLE:
      if (s->edit) EnableWindow(s->edit, static_cast<BOOL>(wparam));
      EnableWindow(s->list, static_cast<BOOL>(wparam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFOCUS:
      if (s->edit) {
        SetFocus(s->edit);
        return 0;
      }
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      cb_notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      if (s->edit) return 0;
      s->focused = false;
      close_up(hwnd, s, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      cb_notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN: {
      if (simple(hwnd)) return 0;
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      RECT r;
      GetClientRect(hwnd, &r);
      bool on_button = p.x >= r.right - button_width();
      if (!s->edit && GetFocus() != hwnd) SetFocus(hwnd);
      if (s->edit && GetFocus() != s->edit) SetFocus(s->edit);
      if (drop_list(hwnd) || on_button) {
        if (s->dropped) close_up(hwnd, s, true);
        else drop_down(hwnd, s);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
      if (wparam == VK_F4 || (alt && (wparam == VK_DOWN || wparam == VK_UP))) {
        if (s->dropped) close_up(hwnd, s, true);
        else drop_down(hwnd, s);
        return 0;
      }
      if (s->dropped && (wparam == VK_RETURN || wparam == VK_ESCAPE)) {
        close_up(hwnd, s, wparam == VK_RETURN);
        return 0;
      }
      int cur = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
      int count = static_cast<int>(SendMessageA(s->list, LB_GETCOUNT, 0, 0));
      switch (wparam) {
        case VK_UP: user_select(hwnd, s, cur - 1); return 0;
        case VK_DOWN: user_select(hwnd, s, cur + 1); return 0;
        case VK_HOME: user_select(hwnd, s, 0); return 0;
        case VK_END: user_select(hwnd, s, count - 1); return 0;
      }
      return 0;
    }
    case WM_CHAR: {
      if (s->edit || wparam < 0x20) return 0;
      char prefix[2] = {static_cast<char>(wparam), 0};
      int cur = static_cast<int>(SendMessageA(s->list, LB_GETCURSEL, 0, 0));
      LRESULT i = SendMessageA(s->list, LB_FINDSTRING, static_cast<WPARAM>(cur), reinterpret_cast<LPARAM>(prefix));
      if (i != LB_ERR) user_select(hwnd, s, static_cast<int>(i));
      return 0;
    }
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lparam);
      UINT code = HIWORD(wparam);
      if (from && from == s->edit) {
        switch (code) {
          case EN_CHANGE: cb_notify(hwnd, CBN_EDITCHANGE); break;
          case EN_UPDATE: cb_notify(hwnd, CBN_EDITUPDATE); break;
          case EN_SETFOCUS: cb_notify(hwnd, CBN_SETFOCUS); break;
          case EN_KILLFOCUS:
            close_up(hwnd, s, false);
            cb_notify(hwnd, CBN_KILLFOCUS);
            break;
        }
        return 0;
      }
      if (from && from == s->list) {
        if (code == LBN_SELCHANGE) {
          show_selection(hwnd, s);
          cb_notify(hwnd, CBN_SELCHANGE);
        } else if (code == LBN_DBLCLK && simple(hwnd)) {
          cb_notify(hwnd, CBN_DBLCLK);
        } else if (code == kComboListPicked && s->dropped) {
          close_up(hwnd, s, true);
        }
      }
      return 0;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
      return forward_owner_draw(hwnd, msg, lparam);
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      return SendMessageA(GetParent(hwnd), msg, wparam, reinterpret_cast<LPARAM>(hwnd));
    case CB_SETCURSEL: {
      LRESULT r = SendMessageA(s->list, LB_SETCURSEL, wparam, 0);
      show_selection(hwnd, s);
      return r == LB_ERR ? CB_ERR : r;
    }
    case CB_SELECTSTRING: {
      LRESULT i = SendMessageA(s->list, LB_FINDSTRING, wparam, lparam);
      if (i == LB_ERR) return CB_ERR;
      SendMessageA(s->list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
      show_selection(hwnd, s);
      return i;
    }
    case CB_RESETCONTENT:
      SendMessageA(s->list, LB_RESETCONTENT, 0, 0);
      if (s->edit) SetWindowTextA(s->edit, "");
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_SHOWDROPDOWN:
      if (wparam) drop_down(hwnd, s);
      else close_up(hwnd, s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE:
      return s->dropped;
    case CB_GETDROPPEDCONTROLRECT: {
      auto* out = reinterpret_cast<RECT*>(lparam);
      if (!out) return CB_ERR;
      GetWindowRect(hwnd, out);
      out->bottom = out->top + s->drop_height;
      return TRUE;
    }
    case CB_SETDROPPEDWIDTH:
      s->dropped_width = static_cast<int>(wparam);
      return s->dropped_width;
    case CB_GETDROPPEDWIDTH: {
      RECT r;
      GetWindowRect(hwnd, &r);
      return std::max(s->dropped_width, static_cast<int>(r.right - r.left));
    }
    case CB_SETITEMHEIGHT:
      if (static_cast<int>(wparam) == -1) {
        s->field_height = static_cast<int>(lparam) + 6;
        layout(hwnd, s);
        return 0;
      }
      return SendMessageA(s->list, LB_SETITEMHEIGHT, wparam, lparam);
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wparam) == -1) return s->field_height - 6;
      return SendMessageA(s->list, LB_GETITEMHEIGHT, wparam, 0);
    case CB_LIMITTEXT:
      if (!s->edit) return CB_ERR;
      SendMessageA(s->edit, EM_LIMITTEXT, wparam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (!s->edit) return CB_ERR;
      return SendMessageA(s->edit, EM_GETSEL, wparam, lparam);
    case CB_SETEDITSEL:
      if (!s->edit) return CB_ERR;
      SendMessageA(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lparam))),
                   static_cast<LPARAM>(static_cast<short>(HIWORD(lparam))));
      return TRUE;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace hb::ctl
