// The list box: single, multiple and extended selection, sorted lists,
// owner-drawn items of fixed or variable height, item data, scrolling. The
// drop-down list of a combo box is one too ("ComboLBox"), reporting to the
// combo box.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "controls/control_base.h"

namespace hb::ctl {
namespace {

struct item {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
  int height = 0;
};

struct list_state {
  HFONT font = nullptr;
  std::vector<item> items;
  int cur = -1;     // the selection of a single-selection list
  int caret = 0;    // the focus item
  int anchor = 0;   // the start of a range (extended selection)
  int top = 0;      // first visible item
  int item_height = 0;
  bool focused = false, tracking = false;
  HWND notify_to = nullptr;  // the combo box of a drop-down list
  bool vscroll = false;      // created with WS_VSCROLL (the bar comes and goes)
};

DWORD style(HWND h) { return style_of(h); }
bool owner_draw(DWORD s) { return (s & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool has_strings(DWORD s) { return !owner_draw(s) || (s & LBS_HASSTRINGS); }
bool multi(DWORD s) { return (s & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
int count(const list_state& s) { return static_cast<int>(s.items.size()); }
bool valid(const list_state& s, int i) { return i >= 0 && i < count(s); }

HWND owner_of(HWND hwnd, const list_state& s) { return s.notify_to ? s.notify_to : GetParent(hwnd); }
UINT ctl_type(const list_state& s) { return s.notify_to ? ODT_COMBOBOX : ODT_LISTBOX; }
UINT ctl_id(HWND hwnd, const list_state& s) {
  return static_cast<UINT>(s.notify_to ? GetDlgCtrlID(s.notify_to) : GetDlgCtrlID(hwnd));
}

void lb_notify(HWND hwnd, list_state* s, UINT code) {
  if (s->notify_to) {
    // The combo box learns of it as a message from its list.
    SendMessageA(s->notify_to, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    return;
  }
  if (code == LBN_SETFOCUS || code == LBN_KILLFOCUS || (style(hwnd) & LBS_NOTIFY)) notify(hwnd, code);
}

int height_of(const list_state& s, int i) {
  return s.items[static_cast<size_t>(i)].height ? s.items[static_cast<size_t>(i)].height : s.item_height;
}

int visible_count(HWND hwnd, const list_state& s) {
  RECT r;
  GetClientRect(hwnd, &r);
  int n = 0, y = 0;
  for (int i = s.top; i < count(s) && y + height_of(s, i) <= r.bottom; ++i, ++n) y += height_of(s, i);
  return std::max(1, n);
}

void update_scroll(HWND hwnd, list_state* s) {
  if (!state<list_state>(hwnd)->vscroll) return;
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count(*s) - 1),
                static_cast<UINT>(visible_count(hwnd, *s)), s->top, 0};
  if (style(hwnd) & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
}

void redraw(HWND hwnd, list_state* s) {
  update_scroll(hwnd, s);
  if (!(style(hwnd) & LBS_NOREDRAW)) InvalidateRect(hwnd, nullptr, TRUE);
}

void set_top(HWND hwnd, list_state* s, int top) {
  int max_top = std::max(0, count(*s) - visible_count(hwnd, *s));
  s->top = std::clamp(top, 0, std::max(max_top, 0));
  redraw(hwnd, s);
}

void ensure_visible(HWND hwnd, list_state* s, int i) {
  if (!valid(*s, i)) return;
  if (i < s->top) set_top(hwnd, s, i);
  else if (i >= s->top + visible_count(hwnd, *s)) set_top(hwnd, s, i - visible_count(hwnd, *s) + 1);
}

bool item_rect(HWND hwnd, const list_state& s, int i, RECT* out) {
  if (!valid(s, i)) return false;
  RECT r;
  GetClientRect(hwnd, &r);
  int y = 0;
  if (i >= s.top) {
    for (int k = s.top; k < i; ++k) y += height_of(s, k);
  } else {
    for (int k = i; k < s.top; ++k) y -= height_of(s, k);
  }
  *out = RECT{0, y, r.right, y + height_of(s, i)};
  return true;
}

int item_at(HWND hwnd, const list_state& s, POINT p, bool* outside) {
  RECT r;
  GetClientRect(hwnd, &r);
  *outside = !PtInRect(&r, p);
  int y = 0;
  for (int i = s.top; i < count(s); ++i) {
    int h = height_of(s, i);
    if (p.y >= y && p.y < y + h) return i;
    y += h;
  }
  *outside = true;
  return count(s) ? std::clamp(p.y < 0 ? s.top : count(s) - 1, 0, count(s) - 1) : 0;
}

void delete_item_notice(HWND hwnd, list_state* s, int i) {
  DWORD st = style(hwnd);
  const item& it = s->items[static_cast<size_t>(i)];
  if (!owner_draw(st) && !it.data) return;
  DELETEITEMSTRUCT di{ctl_type(*s), ctl_id(hwnd, *s), static_cast<UINT>(i), hwnd, it.data};
  SendMessageA(owner_of(hwnd, *s), WM_DELETEITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

int compare(HWND hwnd, list_state* s, const item& a, int b_index) {
  const item& b = s->items[static_cast<size_t>(b_index)];
  DWORD st = style(hwnd);
  if (has_strings(st)) return strcasecmp(a.text.c_str(), b.text.c_str());
  COMPAREITEMSTRUCT ci{ctl_type(*s), ctl_id(hwnd, *s), hwnd, static_cast<UINT>(-1), a.data,
                       static_cast<UINT>(b_index), b.data, 0};
  return static_cast<int>(SendMessageA(owner_of(hwnd, *s), WM_COMPAREITEM, ci.CtlID, reinterpret_cast<LPARAM>(&ci)));
}

int insert(HWND hwnd, list_state* s, int at, LPARAM value, bool sorted) {
  DWORD st = style(hwnd);
  item it;
  if (has_strings(st)) it.text = value ? reinterpret_cast<LPCSTR>(value) : "";
  else it.data = static_cast<ULONG_PTR>(value);
  if (at < 0 || at > count(*s)) at = count(*s);
  if (sorted && (st & LBS_SORT)) {
    // After the last item that does not sort after it.
    int lo = 0, hi = count(*s);
    while (lo < hi) {
      int mid = lo + (hi - lo) / 2;
      if (compare(hwnd, s, it, mid) >= 0) lo = mid + 1;
      else hi = mid;
    }
    at = lo;
  }
  if (st & LBS_OWNERDRAWVARIABLE) {
    MEASUREITEMSTRUCT mi{ctl_type(*s), ctl_id(hwnd, *s), static_cast<UINT>(at), 0,
                         static_cast<UINT>(s->item_height), it.data};
    SendMessageA(owner_of(hwnd, *s), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
    it.height = static_cast<int>(mi.itemHeight);
  }
  s->items.insert(s->items.begin() + at, std::move(it));
  if (s->cur >= at) ++s->cur;
  if (s->caret >= at && count(*s) > 1) ++s->caret;
  redraw(hwnd, s);
  return at;
}

// Selection changed by the user: single lists move the one selection.
void select_single(HWND hwnd, list_state* s, int i, bool by_user) {
  if (!valid(*s, i)) return;
  if (multi(style(hwnd))) {
    for (auto& it : s->items) it.selected = false;
    s->items[static_cast<size_t>(i)].selected = true;
    s->anchor = i;
  }
  bool changed = s->cur != i;
  s->cur = i;
  s->caret = i;
  ensure_visible(hwnd, s, i);
  redraw(hwnd, s);
  if (by_user && changed) lb_notify(hwnd, s, LBN_SELCHANGE);
}

void select_range(list_state* s, int a, int b, bool on) {
  if (a > b) std::swap(a, b);
  for (int i = std::max(a, 0); i <= b && i < count(*s); ++i) s->items[static_cast<size_t>(i)].selected = on;
}

void click_item(HWND hwnd, list_state* s, int i, WPARAM keys) {
  DWORD st = style(hwnd);
  if (!valid(*s, i) || (st & LBS_NOSEL)) return;
  if (st & LBS_MULTIPLESEL) {
    s->items[static_cast<size_t>(i)].selected = !s->items[static_cast<size_t>(i)].selected;
    s->caret = i;
    redraw(hwnd, s);
    lb_notify(hwnd, s, LBN_SELCHANGE);
    return;
  }
  if (st & LBS_EXTENDEDSEL) {
    if (keys & MK_SHIFT) {
      if (!(keys & MK_CONTROL))
        for (auto& it : s->items) it.selected = false;
      select_range(s, s->anchor, i, true);
    } else if (keys & MK_CONTROL) {
      s->items[static_cast<size_t>(i)].selected = !s->items[static_cast<size_t>(i)].selected;
      s->anchor = i;
    } else {
      for (auto& it : s->items) it.selected = false;
      s->items[static_cast<size_t>(i)].selected = true;
      s->anchor = i;
    }
    s->caret = i;
    redraw(hwnd, s);
    lb_notify(hwnd, s, LBN_SELCHANGE);
    return;
  }
  bool changed = s->cur != i;
  select_single(hwnd, s, i, false);
  if (changed || s->notify_to) lb_notify(hwnd, s, LBN_SELCHANGE);
}

void key(HWND hwnd, list_state* s, WPARAM vk) {
  if (!count(*s)) return;
  int from = multi(style(hwnd)) ? s->caret : std::max(s->cur, 0);
  int to = from;
  int page = visible_count(hwnd, *s);
  switch (vk) {
    case VK_UP: to = from - 1; break;
    case VK_DOWN: to = s->cur < 0 && !multi(style(hwnd)) ? 0 : from + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count(*s) - 1; break;
    case VK_PRIOR: to = from - page + 1; break;
    case VK_NEXT: to = from + page - 1; break;
    case VK_SPACE:
      if (style(hwnd) & LBS_MULTIPLESEL) click_item(hwnd, s, s->caret, 0);
      return;
    default: return;
  }
  to = std::clamp(to, 0, count(*s) - 1);
  if (style(hwnd) & LBS_MULTIPLESEL) {
    s->caret = to;
    ensure_visible(hwnd, s, to);
    redraw(hwnd, s);
    return;
  }
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  if (style(hwnd) & LBS_EXTENDEDSEL) {
    click_item(hwnd, s, to, shift ? MK_SHIFT : 0);
    ensure_visible(hwnd, s, to);
    return;
  }
  if (to != s->cur) {
    select_single(hwnd, s, to, false);
    lb_notify(hwnd, s, LBN_SELCHANGE);
  }
}

void paint(HWND hwnd, HDC dc) {
  auto* s = state<list_state>(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  DWORD st = style(hwnd);
  HBRUSH bg = control_brush(hwnd, dc, WM_CTLCOLORLISTBOX);
  FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
  COLORREF text_color = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  SetBkMode(dc, TRANSPARENT);
  int y = 0;
  for (int i = s->top; i < count(*s) && y < r.bottom; ++i) {
    const item& it = s->items[static_cast<size_t>(i)];
    RECT ir{0, y, r.right, y + height_of(*s, i)};
    y = ir.bottom;
    bool sel = multi(st) ? it.selected : i == s->cur;
    bool focus = s->focused && i == (multi(st) ? s->caret : s->cur);
    if (owner_draw(st)) {
      UINT state = (sel ? ODS_SELECTED : 0) | (focus ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
      DRAWITEMSTRUCT di{ctl_type(*s), ctl_id(hwnd, *s), static_cast<UINT>(i), ODA_DRAWENTIRE, state, hwnd, dc, ir,
                        it.data};
      SendMessageA(owner_of(hwnd, *s), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
      continue;
    }
    if (sel) {
      FillRect(dc, &ir, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(dc, text_color);
    }
    RECT tr = ir;
    tr.left += 2;
    UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (st & LBS_USETABSTOPS) fmt |= DT_EXPANDTABS;
    DrawTextA(dc, it.text.c_str(), -1, &tr, fmt);
    if (focus) DrawFocusRect(dc, &ir);
  }
  SelectObject(dc, old);
}

LRESULT get_text(const list_state& s, DWORD st, int i, char* buf) {
  if (!valid(s, i) || !buf) return LB_ERR;
  const item& it = s.items[static_cast<size_t>(i)];
  if (!has_strings(st)) {
    std::memcpy(buf, &it.data, sizeof it.data);
    return sizeof it.data;
  }
  std::memcpy(buf, it.text.c_str(), it.text.size() + 1);
  return static_cast<LRESULT>(it.text.size());
}

int find(const list_state& s, DWORD st, int after, LPCSTR text, bool exact) {
  int n = count(s);
  if (!n) return LB_ERR;
  int start = (after < 0 || after >= n) ? 0 : after + 1;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const item& it = s.items[static_cast<size_t>(i)];
    if (!has_strings(st)) {
      if (it.data == reinterpret_cast<ULONG_PTR>(text)) return i;
      continue;
    }
    size_t len = text ? std::strlen(text) : 0;
    if (exact ? strcasecmp(it.text.c_str(), text ? text : "") == 0 : strncasecmp(it.text.c_str(), text ? text : "", len) == 0)
      return i;
  }
  return LB_ERR;
}

}  // namespace

HWND list_notify_target(HWND list) {
  auto* s = state<list_state>(list);
  return s ? s->notify_to : nullptr;
}

LRESULT CALLBACK listbox_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* s = state<list_state>(hwnd);
  if (!s && msg != WM_NCCREATE) return DefWindowProcA(hwnd, msg, wparam, lparam);
  DWORD st = s ? style(hwnd) : 0;
  switch (msg) {
    case WM_NCCREATE: {
      s = attach<list_state>(hwnd);
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
      if (cs->style & LBS_COMBOBOX) s->notify_to = static_cast<HWND>(cs->lpCreateParams);
      s->vscroll = (cs->style & WS_VSCROLL) != 0;
      s->item_height = font_height(nullptr) + 1;
      break;
    }
    case WM_CREATE: {
      if (st & LBS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT mi{ctl_type(*s), ctl_id(hwnd, *s), 0, 0, static_cast<UINT>(s->item_height), 0};
        SendMessageA(owner_of(hwnd, *s), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
        if (mi.itemHeight) s->item_height = static_cast<int>(mi.itemHeight);
      }
      update_scroll(hwnd, s);
      return 0;
    }
    case WM_NCDESTROY:
      for (int i = 0; i < count(*s); ++i) delete_item_notice(hwnd, s, i);
      detach<list_state>(hwnd);
      return DefWindowProcA(hwnd, msg, wparam, lparam);
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEACTIVATE:
      // A drop-down list leaves the focus with its combo box.
      if (s->notify_to) return MA_NOACTIVATE;
      break;
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wparam);
      if (!owner_draw(st)) s->item_height = font_height(s->font) + 1;
      if (LOWORD(lparam)) redraw(hwnd, s);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      lb_notify(hwnd, s, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      lb_notify(hwnd, s, LBN_KILLFOCUS);
      return 0;
    case WM_SIZE:
      update_scroll(hwnd, s);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd && !s->notify_to) SetFocus(hwnd);
      bool outside;
      int i = item_at(hwnd, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, &outside);
      if (!outside) click_item(hwnd, s, i, wparam);
      return 0;
    }
    case WM_LBUTTONUP:
      if (s->notify_to) SendMessageA(s->notify_to, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), kComboListPicked),
                                     reinterpret_cast<LPARAM>(hwnd));
      return 0;
    case WM_LBUTTONDBLCLK: {
      bool outside;
      item_at(hwnd, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, &outside);
      if (!outside) lb_notify(hwnd, s, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN:
      key(hwnd, s, wparam);
      return 0;
    case WM_CHAR: {
      // A letter moves to the next item starting with it.
      if (!has_strings(st) || wparam < 0x20) return 0;
      char prefix[2] = {static_cast<char>(wparam), 0};
      int i = find(*s, st, multi(st) ? s->caret : s->cur, prefix, false);
      if (i != LB_ERR) {
        if (multi(st)) click_item(hwnd, s, i, 0);
        else if (i != s->cur) {
          select_single(hwnd, s, i, false);
          lb_notify(hwnd, s, LBN_SELCHANGE);
        }
      }
      return 0;
    }
    case WM_VSCROLL: {
      int top = s->top, page = visible_count(hwnd, *s);
      switch (LOWORD(wparam)) {
        case SB_LINEUP: --top; break;
        case SB_LINEDOWN: ++top; break;
        case SB_PAGEUP: top -= page; break;
        case SB_PAGEDOWN: top += page; break;
        case SB_TOP: top = 0; break;
        case SB_BOTTOM: top = count(*s); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = HIWORD(wparam); break;
      }
      set_top(hwnd, s, top);
      return 0;
    }
    case WM_MOUSEWHEEL:
      set_top(hwnd, s, s->top - GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA * 3);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case LB_ADDSTRING:
      return insert(hwnd, s, -1, lparam, true);
    case LB_INSERTSTRING:
      return insert(hwnd, s, static_cast<int>(wparam), lparam, false);
    case LB_DELETESTRING: {
      int i = static_cast<int>(wparam);
      if (!valid(*s, i)) return LB_ERR;
      delete_item_notice(hwnd, s, i);
      s->items.erase(s->items.begin() + i);
      if (s->cur == i) s->cur = -1;
      else if (s->cur > i) --s->cur;
      if (s->caret >= count(*s)) s->caret = std::max(0, count(*s) - 1);
      set_top(hwnd, s, s->top);
      return count(*s);
    }
    case LB_RESETCONTENT:
      for (int i = 0; i < count(*s); ++i) delete_item_notice(hwnd, s, i);
      s->items.clear();
      s->cur = -1;
      s->caret = s->anchor = s->top = 0;
      redraw(hwnd, s);
      return 0;
    case LB_GETCOUNT:
      return count(*s);
    case LB_SETCURSEL: {
      if (multi(st)) return LB_ERR;
      int i = static_cast<int>(wparam);
      if (!valid(*s, i)) {
        s->cur = -1;
        redraw(hwnd, s);
        return LB_ERR;
      }
      select_single(hwnd, s, i, false);
      return i;
    }
    case LB_GETCURSEL:
      if (multi(st)) return count(*s) ? s->caret : LB_ERR;
      return s->cur;
    case LB_SETSEL: {
      if (!multi(st)) return LB_ERR;
      int i = static_cast<int>(lparam);
      if (i == -1) {
        for (auto& it : s->items) it.selected = wparam != 0;
      } else {
        if (!valid(*s, i)) return LB_ERR;
        s->items[static_cast<size_t>(i)].selected = wparam != 0;
        s->caret = i;
        s->anchor = i;
      }
      redraw(hwnd, s);
      return 0;
    }
    case LB_GETSEL: {
      int i = static_cast<int>(wparam);
      if (!valid(*s, i)) return LB_ERR;
      return multi(st) ? s->items[static_cast<size_t>(i)].selected : i == s->cur;
    }
    case LB_GETSELCOUNT: {
      if (!multi(st)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
      if (!multi(st)) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lparam);
      int n = 0;
      for (int i = 0; i < count(*s) && n < static_cast<int>(wparam); ++i)
        if (s->items[static_cast<size_t>(i)].selected) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE:
      if (!multi(st)) return LB_ERR;
      select_range(s, LOWORD(lparam), HIWORD(lparam), wparam != 0);
      redraw(hwnd, s);
      return 0;
    case LB_SELITEMRANGEEX: {
      if (!multi(st)) return LB_ERR;
      int a = static_cast<int>(wparam), b = static_cast<int>(lparam);
      select_range(s, std::min(a, b), std::max(a, b), a <= b);
      redraw(hwnd, s);
      return 0;
    }
    case LB_GETTEXT:
      return get_text(*s, st, static_cast<int>(wparam), reinterpret_cast<char*>(lparam));
    case LB_GETTEXTLEN: {
      int i = static_cast<int>(wparam);
      if (!valid(*s, i)) return LB_ERR;
      return has_strings(st) ? static_cast<LRESULT>(s->items[static_cast<size_t>(i)].text.size())
                             : static_cast<LRESULT>(sizeof(ULONG_PTR));
    }
    case LB_GETITEMDATA: {
      int i = static_cast<int>(wparam);
      return valid(*s, i) ? static_cast<LRESULT>(s->items[static_cast<size_t>(i)].data) : LB_ERR;
    }
    case LB_SETITEMDATA: {
      int i = static_cast<int>(wparam);
      if (!valid(*s, i)) return LB_ERR;
      s->items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lparam);
      return TRUE;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
      return find(*s, st, static_cast<int>(wparam), reinterpret_cast<LPCSTR>(lparam), msg == LB_FINDSTRINGEXACT);
    case LB_SELECTSTRING: {
      int i = find(*s, st, static_cast<int>(wparam), reinterpret_cast<LPCSTR>(lparam), false);
      if (i == LB_ERR) return LB_ERR;
      if (multi(st)) click_item(hwnd, s, i, 0);
      else select_single(hwnd, s, i, false);
      return i;
    }
    case LB_GETTOPINDEX:
      return s->top;
    case LB_SETTOPINDEX:
      if (!valid(*s, static_cast<int>(wparam)) && wparam) return LB_ERR;
      set_top(hwnd, s, static_cast<int>(wparam));
      return 0;
    case LB_GETITEMRECT: {
      RECT* out = reinterpret_cast<RECT*>(lparam);
      return out && item_rect(hwnd, *s, static_cast<int>(wparam), out) ? 1 : LB_ERR;
    }
    case LB_SETITEMHEIGHT:
      if (st & LBS_OWNERDRAWVARIABLE) {
        int i = static_cast<int>(wparam);
        if (!valid(*s, i)) return LB_ERR;
        s->items[static_cast<size_t>(i)].height = LOWORD(lparam);
      } else {
        s->item_height = LOWORD(lparam);
      }
      redraw(hwnd, s);
      return 0;
    case LB_GETITEMHEIGHT: {
      int i = static_cast<int>(wparam);
      if ((st & LBS_OWNERDRAWVARIABLE) && valid(*s, i)) return height_of(*s, i);
      return s->item_height;
    }
    case LB_SETCARETINDEX:
      if (!valid(*s, static_cast<int>(wparam))) return LB_ERR;
      s->caret = static_cast<int>(wparam);
      ensure_visible(hwnd, s, s->caret);
      return 0;
    case LB_GETCARETINDEX:
      return multi(st) ? s->caret : std::max(s->cur, 0);
    case LB_SETANCHORINDEX:
      if (!valid(*s, static_cast<int>(wparam))) return LB_ERR;
      s->anchor = static_cast<int>(wparam);
      return 0;
    case LB_GETANCHORINDEX:
      return s->anchor;
    case LB_ITEMFROMPOINT: {
      bool outside;
      int i = item_at(hwnd, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, &outside);
      return MAKELRESULT(i, outside ? 1 : 0);
    }
    case LB_INITSTORAGE:
      s->items.reserve(s->items.size() + wparam);
      return static_cast<LRESULT>(s->items.capacity());
    case LB_SETTABSTOPS:
      return TRUE;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace hb::ctl
