// A parent window that records the notifications of its controls and lets
// a test answer them, and helpers to make a list view under it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <hb_testing.h>

namespace lvtest {

struct note {
  HWND from;
  UINT code;
  NMLISTVIEW lv{};       // item notifications
  NMLVCACHEHINT hint{};  // LVN_ODCACHEHINT
  NMLVODSTATECHANGE od{};
  NMHEADERA hd{};
  HDITEMA hd_item{};
  int item = -1, subitem = -1;  // LVN_GETDISPINFO, NM_CLICK and friends
  DWORD stage = 0;              // NM_CUSTOMDRAW
};

// Answers one notification code; return true when it answered (result set).
using answer = std::function<bool(NMHDR*, LRESULT*)>;

struct parent_state {
  std::vector<note> notes;
  std::map<UINT, answer> answers;
  std::vector<UINT> messages;  // other messages of interest (WM_CONTEXTMENU)
};

inline parent_state& state() {
  static parent_state s;
  return s;
}

inline LRESULT CALLBACK parent_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_CONTEXTMENU) state().messages.push_back(msg);
  if (msg != WM_NOTIFY) return DefWindowProcA(hwnd, msg, wp, lp);
  auto* hdr = reinterpret_cast<NMHDR*>(lp);
  note n;
  n.from = hdr->hwndFrom;
  n.code = hdr->code;
  switch (hdr->code) {
    case LVN_ITEMCHANGING:
    case LVN_ITEMCHANGED:
    case LVN_INSERTITEM:
    case LVN_DELETEITEM:
    case LVN_DELETEALLITEMS:
    case LVN_COLUMNCLICK:
      n.lv = *reinterpret_cast<NMLISTVIEW*>(lp);
      n.item = n.lv.iItem;
      n.subitem = n.lv.iSubItem;
      break;
    case NM_CLICK:
    case NM_DBLCLK:
    case NM_RCLICK:
      if (hdr->hwndFrom && GetDlgCtrlID(hdr->hwndFrom) != 0) {
        auto* a = reinterpret_cast<NMITEMACTIVATE*>(lp);
        n.item = a->iItem;
        n.subitem = a->iSubItem;
      }
      break;
    case LVN_GETDISPINFOA: {
      auto* di = reinterpret_cast<NMLVDISPINFOA*>(lp);
      n.item = di->item.iItem;
      n.subitem = di->item.iSubItem;
      break;
    }
    case LVN_ODCACHEHINT:
      n.hint = *reinterpret_cast<NMLVCACHEHINT*>(lp);
      break;
    case LVN_ODSTATECHANGED:
      n.od = *reinterpret_cast<NMLVODSTATECHANGE*>(lp);
      break;
    case NM_CUSTOMDRAW: {
      auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(lp);
      n.stage = cd->dwDrawStage;
      n.item = static_cast<int>(cd->dwItemSpec);
      break;
    }
    default:
      if (hdr->code >= HDN_TRACKW && hdr->code <= HDN_ITEMCHANGINGA) {
        n.hd = *reinterpret_cast<NMHEADERA*>(lp);
        if (n.hd.pitem) n.hd_item = *n.hd.pitem;
        n.item = n.hd.iItem;
      }
  }
  state().notes.push_back(n);
  auto it = state().answers.find(hdr->code);
  LRESULT r = 0;
  if (it != state().answers.end() && it->second(hdr, &r)) return r;
  return 0;
}

inline HWND make_parent(int w = 400, int h = 300) {
  static bool done = false;
  if (!done) {
    done = true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = parent_proc;
    wc.lpszClassName = "HbLvParent";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1));
    RegisterClassA(&wc);
  }
  state() = parent_state{};
  return CreateWindowExA(0, "HbLvParent", "parent", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                         nullptr);
}

inline HWND make_list(HWND parent, DWORD style, int w = 400, int h = 300, int id = 100) {
  return CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | style, 0, 0, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
}

inline void add_column(HWND list, int at, const char* text, int width, int fmt = LVCFMT_LEFT) {
  LVCOLUMNA c{};
  c.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
  c.pszText = const_cast<LPSTR>(text);
  c.cx = width;
  c.fmt = fmt;
  SendMessageA(list, LVM_INSERTCOLUMNA, at, reinterpret_cast<LPARAM>(&c));
}

inline int add_item(HWND list, int at, const char* text, LPARAM param = 0) {
  LVITEMA it{};
  it.mask = LVIF_TEXT | LVIF_PARAM;
  it.iItem = at;
  it.pszText = const_cast<LPSTR>(text);
  it.lParam = param;
  return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it)));
}

inline void set_text(HWND list, int i, int sub, const char* text) {
  LVITEMA it{};
  it.iSubItem = sub;
  it.pszText = const_cast<LPSTR>(text);
  SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&it));
}

inline std::string get_text(HWND list, int i, int sub) {
  char buf[256] = {};
  LVITEMA it{};
  it.iSubItem = sub;
  it.pszText = buf;
  it.cchTextMax = sizeof buf;
  SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&it));
  return buf;
}

inline void set_state(HWND list, int i, UINT state, UINT mask) {
  LVITEMA it{};
  it.state = state;
  it.stateMask = mask;
  SendMessageA(list, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&it));
}

inline UINT get_state(HWND list, int i, UINT mask) {
  return static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, i, mask));
}

inline std::vector<note> notes_of(UINT code) {
  std::vector<note> out;
  for (auto& n : state().notes)
    if (n.code == code) out.push_back(n);
  return out;
}

inline RECT item_rect(HWND list, int i, int code) {
  RECT r{};
  r.left = code;
  SendMessageA(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
  return r;
}

inline RECT subitem_rect(HWND list, int i, int sub, int code) {
  RECT r{};
  r.top = sub;
  r.left = code;
  SendMessageA(list, LVM_GETSUBITEMRECT, i, reinterpret_cast<LPARAM>(&r));
  return r;
}

// Repaints a window now (its whole client area).
inline void repaint(HWND hwnd) {
  InvalidateRect(hwnd, nullptr, TRUE);
  UpdateWindow(hwnd);
  HbPumpMessages();
}

inline COLORREF pixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

// Whether any pixel of a rectangle has the colour.
inline bool has_color(HWND hwnd, const RECT& r, COLORREF color) {
  HDC dc = GetDC(hwnd);
  bool found = false;
  for (int y = r.top; y < r.bottom && !found; ++y)
    for (int x = r.left; x < r.right && !found; ++x)
      if (GetPixel(dc, x, y) == color) found = true;
  ReleaseDC(hwnd, dc);
  return found;
}

// Client point of a list view in screen coordinates, for the input driver.
inline POINT screen(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return p;
}

}  // namespace lvtest
