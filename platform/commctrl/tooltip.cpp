// Tool tips ("tooltips_class32"): tools are rectangles of windows (or whole
// windows); mouse messages relayed to the control start a timer, and when it
// fires the tip is shown with its text, then hidden after the pop-up delay.
// Timers run on the window manager's clock, so tests drive them with the
// virtual clock.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "commctrl/common.h"
#include "win/resources.h"

namespace hb::cc {
namespace {

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kMargin = 3;

struct tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  HINSTANCE hinst = nullptr;
  std::string text;
  LPSTR text_id = nullptr;  // a string resource number, or LPSTR_TEXTCALLBACK
  LPARAM param = 0;
};

struct tooltip {
  HWND hwnd = nullptr;
  std::vector<tool> tools;
  bool active = true;
  int delay_initial = -1, delay_autopop = -1, delay_reshow = -1;
  int max_width = -1;
  COLORREF bk = CLR_DEFAULT, fg = CLR_DEFAULT;
  RECT margin{0, 0, 0, 0};
  HFONT font = nullptr;
  int current = -1;        // tool under the mouse
  bool shown = false;
  bool suppressed = false;  // a click hid the tip; wait until the mouse leaves the tool
  bool tracking = false;
  POINT last{0, 0};        // last relayed mouse point, screen
  POINT track_pos{0, 0};
  std::string shown_text;
};

tooltip* get(HWND hwnd) { return reinterpret_cast<tooltip*>(GetWindowLongPtrA(hwnd, 0)); }

int delay(const tooltip& t, int which) {
  int initial = t.delay_initial >= 0 ? t.delay_initial : static_cast<int>(GetDoubleClickTime());
  switch (which) {
    case TTDT_INITIAL: return initial;
    case TTDT_AUTOPOP: return t.delay_autopop >= 0 ? t.delay_autopop : initial * 10;
    case TTDT_RESHOW: return t.delay_reshow >= 0 ? t.delay_reshow : initial / 5;
  }
  return initial;
}

int find_tool(const tooltip& t, HWND hwnd, UINT_PTR id) {
  for (size_t i = 0; i < t.tools.size(); ++i)
    if (t.tools[i].hwnd == hwnd && t.tools[i].id == id) return static_cast<int>(i);
  return -1;
}

int find_tool(const tooltip& t, const TTTOOLINFOA* ti) { return ti ? find_tool(t, ti->hwnd, ti->uId) : -1; }

bool in_rect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The tool under a screen point; -1 when none.
int tool_at(const tooltip& t, POINT screen) {
  for (size_t i = 0; i < t.tools.size(); ++i) {
    const tool& tl = t.tools[i];
    if (tl.flags & TTF_TRACK) continue;
    if (tl.flags & TTF_IDISHWND) {
      HWND w = reinterpret_cast<HWND>(tl.id);
      RECT r{};
      if (!IsWindow(w) || !IsWindowVisible(w) || !GetWindowRect(w, &r)) continue;
      if (in_rect(r, screen)) return static_cast<int>(i);
    } else {
      POINT p = screen;
      if (!tl.hwnd || !ScreenToClient(tl.hwnd, &p)) continue;
      if (in_rect(tl.rect, p)) return static_cast<int>(i);
    }
  }
  return -1;
}

// The tool's top-level window is disabled, as under a modal dialog: no tip
// comes up over the dialog.
bool tool_window_disabled(const tooltip& t, int index) {
  const tool& tl = t.tools[static_cast<size_t>(index)];
  HWND w = (tl.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tl.id) : tl.hwnd;
  HWND top = w ? GetAncestor(w, GA_ROOT) : nullptr;
  return top && !IsWindowEnabled(top);
}

std::string tool_text(tooltip& t, int index) {
  tool& tl = t.tools[static_cast<size_t>(index)];
  if (tl.text_id == LPSTR_TEXTCALLBACKA) {
    NMTTDISPINFOA di{};
    di.lpszText = di.szText;
    di.hinst = tl.hinst;
    di.uFlags = tl.flags;
    di.lParam = tl.param;
    di.hdr.hwndFrom = t.hwnd;
    di.hdr.idFrom = tl.id;
    di.hdr.code = TTN_GETDISPINFOA;
    SendMessageA(tl.hwnd, WM_NOTIFY, tl.id, reinterpret_cast<LPARAM>(&di));
    std::string text;
    if (di.lpszText && IS_INTRESOURCE(di.lpszText)) {
      char buf[1024] = {};
      if (di.hinst) LoadStringA(di.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(di.lpszText)), buf, sizeof buf);
      text = buf;
    } else if (di.lpszText && di.lpszText != LPSTR_TEXTCALLBACKA) {
      text = di.lpszText;
    }
    if (di.uFlags & TTF_DI_SETITEM) {
      tl.text = text;
      tl.text_id = nullptr;
    }
    return text;
  }
  if (tl.text_id) {
    char buf[1024] = {};
    if (tl.hinst) LoadStringA(tl.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(tl.text_id)), buf, sizeof buf);
    return buf;
  }
  return tl.text;
}

void send_tool_notify(tooltip& t, int index, UINT code, LRESULT* answer = nullptr) {
  if (index < 0 || index >= static_cast<int>(t.tools.size())) return;
  const tool& tl = t.tools[static_cast<size_t>(index)];
  NMHDR nm{};
  nm.hwndFrom = t.hwnd;
  nm.idFrom = tl.id;
  nm.code = code;
  LRESULT r = SendMessageA(tl.hwnd, WM_NOTIFY, tl.id, reinterpret_cast<LPARAM>(&nm));
  if (answer) *answer = r;
}

UINT text_format(const tooltip& t) {
  UINT f = DT_NOPREFIX;
  if (t.max_width > 0) f |= DT_WORDBREAK;
  else f |= DT_SINGLELINE;
  return f;
}

void hide(tooltip& t) {
  KillTimer(t.hwnd, kShowTimer);
  KillTimer(t.hwnd, kPopTimer);
  if (!t.shown) return;
  t.shown = false;
  ShowWindow(t.hwnd, SW_HIDE);
  send_tool_notify(t, t.current, TTN_POP);
}

void show(tooltip& t, int index, POINT at) {
  KillTimer(t.hwnd, kShowTimer);
  std::string text = tool_text(t, index);
  if (text.empty()) return;
  t.shown_text = text;
  HDC dc = GetDC(t.hwnd);
  HGDIOBJ old = SelectObject(dc, t.font ? t.font : default_font());
  RECT r{0, 0, t.max_width > 0 ? t.max_width : 10000, 0};
  DrawTextA(dc, text.c_str(), -1, &r, text_format(t) | DT_CALCRECT);
  SelectObject(dc, old);
  ReleaseDC(t.hwnd, dc);
  int w = r.right - r.left + 2 * kMargin + 2 + t.margin.left + t.margin.right;
  int h = r.bottom - r.top + 2 * kMargin + 2 + t.margin.top + t.margin.bottom;
  int x = at.x, y = at.y;
  if (!t.tracking) y += 20;  // below the pointer
  int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  x = std::max(0, std::min(x, sw - w));
  y = std::max(0, std::min(y, sh - h));
  SetWindowPos(t.hwnd, HWND_TOPMOST, x, y, w, h, SWP_NOACTIVATE);
  t.current = index;
  LRESULT placed = 0;
  send_tool_notify(t, index, TTN_SHOW, &placed);
  (void)placed;  // a parent that placed the tip itself keeps its place
  t.shown = true;
  ShowWindow(t.hwnd, SW_SHOWNOACTIVATE);
  InvalidateRect(t.hwnd, nullptr, TRUE);
  if (!t.tracking) SetTimer(t.hwnd, kPopTimer, static_cast<UINT>(delay(t, TTDT_AUTOPOP)), nullptr);
}

void relay(tooltip& t, const MSG* m) {
  if (!m || !t.active || t.tracking) return;
  POINT p{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
  if (m->hwnd) ClientToScreen(m->hwnd, &p);
  switch (m->message) {
    case WM_MOUSEMOVE: {
      bool moved = p.x != t.last.x || p.y != t.last.y;
      t.last = p;
      int at = tool_at(t, p);
      if (at == t.current) {
        // The pointer must rest for the initial delay: a move starts the wait again.
        if (at >= 0 && !t.shown && !t.suppressed && moved)
          SetTimer(t.hwnd, kShowTimer, static_cast<UINT>(delay(t, TTDT_INITIAL)), nullptr);
        return;
      }
      bool was_shown = t.shown;
      hide(t);
      t.current = at;
      t.suppressed = false;
      if (at >= 0)
        SetTimer(t.hwnd, kShowTimer, static_cast<UINT>(delay(t, was_shown ? TTDT_RESHOW : TTDT_INITIAL)), nullptr);
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      hide(t);
      t.suppressed = true;
      break;
  }
}

// Tools with TTF_SUBCLASS: their windows' mouse messages reach the tip by
// themselves. The original procedure is kept per window.
struct subclass_entry {
  WNDPROC original = nullptr;
  std::vector<HWND> tips;
};
std::mutex& subclass_lock() {
  static std::mutex m;
  return m;
}
std::map<HWND, subclass_entry>& subclassed() {
  static auto* m = new std::map<HWND, subclass_entry>;
  return *m;
}

LRESULT CALLBACK subclass_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  WNDPROC original = nullptr;
  std::vector<HWND> tips;
  {
    std::lock_guard<std::mutex> g(subclass_lock());
    auto it = subclassed().find(hwnd);
    if (it == subclassed().end()) return DefWindowProcA(hwnd, msg, wp, lp);
    original = it->second.original;
    tips = it->second.tips;
    if (msg == WM_NCDESTROY) subclassed().erase(it);
  }
  if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) && msg != WM_MOUSEWHEEL) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    for (HWND tip : tips)
      if (IsWindow(tip)) SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  if (msg == WM_NCDESTROY) SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  return CallWindowProcA(original, hwnd, msg, wp, lp);
}

void subclass(HWND target, HWND tip) {
  if (!target) return;
  std::lock_guard<std::mutex> g(subclass_lock());
  auto& e = subclassed()[target];
  if (!e.original)
    e.original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(target, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
  if (std::find(e.tips.begin(), e.tips.end(), tip) == e.tips.end()) e.tips.push_back(tip);
}

void store_tool(tool& tl, const TTTOOLINFOA& ti) {
  tl.flags = ti.uFlags;
  tl.hwnd = ti.hwnd;
  tl.id = ti.uId;
  tl.rect = ti.rect;
  tl.hinst = ti.hinst;
  tl.text.clear();
  tl.text_id = nullptr;
  if (ti.lpszText == LPSTR_TEXTCALLBACKA || (ti.lpszText && IS_INTRESOURCE(ti.lpszText))) tl.text_id = ti.lpszText;
  else if (ti.lpszText) tl.text = ti.lpszText;
  if (ti.cbSize >= TTTOOLINFOA_V2_SIZE) tl.param = ti.lParam;
}

void fill_info(const tool& tl, TTTOOLINFOA* ti) {
  ti->uFlags = tl.flags;
  ti->hwnd = tl.hwnd;
  ti->uId = tl.id;
  ti->rect = tl.rect;
  ti->hinst = tl.hinst;
  if (ti->lpszText && tl.text_id == nullptr && !IS_INTRESOURCE(ti->lpszText) && ti->lpszText != LPSTR_TEXTCALLBACKA)
    copy_text(tl.text, ti->lpszText, 80);  // the documented size of the caller's buffer
  else if (tl.text_id)
    ti->lpszText = tl.text_id;
  if (ti->cbSize >= TTTOOLINFOA_V2_SIZE) ti->lParam = tl.param;
}

void paint(tooltip& t) {
  PAINTSTRUCT ps{};
  HDC hdc = BeginPaint(t.hwnd, &ps);
  RECT cr{};
  GetClientRect(t.hwnd, &cr);
  fill(hdc, cr, t.bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : t.bk);
  HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_WINDOWFRAME));
  FrameRect(hdc, &cr, frame);
  DeleteObject(frame);
  HGDIOBJ old = SelectObject(hdc, t.font ? t.font : default_font());
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, t.fg == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : t.fg);
  RECT tr{cr.left + 1 + kMargin + t.margin.left, cr.top + 1 + kMargin + t.margin.top,
          cr.right - 1 - kMargin - t.margin.right, cr.bottom - 1 - kMargin - t.margin.bottom};
  DrawTextA(hdc, t.shown_text.c_str(), -1, &tr, text_format(t));
  SelectObject(hdc, old);
  EndPaint(t.hwnd, &ps);
}

// The messages of the tool list: adding, changing and removing tools,
// their texts, relaying mouse messages and hit tests.
LRESULT tool_message(tooltip& t, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = t.hwnd;
  switch (msg) {
    case TTM_ADDTOOLA: {
      auto* ti = reinterpret_cast<const TTTOOLINFOA*>(lp);
      if (!ti || ti->cbSize < TTTOOLINFOA_V1_SIZE) return FALSE;
      int at = find_tool(t, ti);
      tool tl;
      store_tool(tl, *ti);
      if (at >= 0) t.tools[static_cast<size_t>(at)] = tl;
      else t.tools.push_back(tl);
      if (ti->uFlags & TTF_SUBCLASS)
        subclass((ti->uFlags & TTF_IDISHWND) ? reinterpret_cast<HWND>(ti->uId) : ti->hwnd, hwnd);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      int at = find_tool(t, reinterpret_cast<const TTTOOLINFOA*>(lp));
      if (at < 0) return 0;
      if (at == t.current) {
        hide(t);
        t.current = -1;
      } else if (at < t.current) {
        --t.current;
      }
      t.tools.erase(t.tools.begin() + at);
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      auto* ti = reinterpret_cast<const TTTOOLINFOA*>(lp);
      int at = find_tool(t, ti);
      if (at >= 0) t.tools[static_cast<size_t>(at)].rect = ti->rect;
      return 0;
    }
    case TTM_RELAYEVENT:
      relay(t, reinterpret_cast<const MSG*>(lp));
      return 0;
    case TTM_GETTOOLINFOA: {
      auto* ti = reinterpret_cast<TTTOOLINFOA*>(lp);
      int at = find_tool(t, ti);
      if (at < 0) return FALSE;
      fill_info(t.tools[static_cast<size_t>(at)], ti);
      return TRUE;
    }
    case TTM_SETTOOLINFOA: {
      auto* ti = reinterpret_cast<const TTTOOLINFOA*>(lp);
      int at = find_tool(t, ti);
      if (at >= 0) store_tool(t.tools[static_cast<size_t>(at)], *ti);
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      auto* ti = reinterpret_cast<const TTTOOLINFOA*>(lp);
      int at = find_tool(t, ti);
      if (at < 0) return 0;
      tool& tl = t.tools[static_cast<size_t>(at)];
      tl.hinst = ti->hinst;
      tl.text.clear();
      tl.text_id = nullptr;
      if (ti->lpszText == LPSTR_TEXTCALLBACKA || (ti->lpszText && IS_INTRESOURCE(ti->lpszText))) tl.text_id = ti->lpszText;
      else if (ti->lpszText) tl.text = ti->lpszText;
      if (t.shown && at == t.current) show(t, at, t.tracking ? t.track_pos : t.last);
      return 0;
    }
    case TTM_GETTEXTA: {
      auto* ti = reinterpret_cast<TTTOOLINFOA*>(lp);
      int at = find_tool(t, ti);
      if (at < 0 || !ti->lpszText) return 0;
      copy_text(tool_text(t, at), ti->lpszText, wp ? static_cast<int>(wp) : 80);
      return 0;
    }
    case TTM_GETTOOLCOUNT:
      return static_cast<LRESULT>(t.tools.size());
    case TTM_ENUMTOOLSA: {
      auto* ti = reinterpret_cast<TTTOOLINFOA*>(lp);
      if (!ti || wp >= t.tools.size()) return FALSE;
      fill_info(t.tools[wp], ti);
      return TRUE;
    }
    case TTM_GETCURRENTTOOLA: {
      auto* ti = reinterpret_cast<TTTOOLINFOA*>(lp);
      if (!t.shown || t.current < 0) return FALSE;
      if (ti) fill_info(t.tools[static_cast<size_t>(t.current)], ti);
      return TRUE;
    }
    case TTM_HITTESTA: {
      auto* hi = reinterpret_cast<TTHITTESTINFOA*>(lp);
      if (!hi) return FALSE;
      POINT p = hi->pt;
      ClientToScreen(hi->hwnd, &p);
      int at = tool_at(t, p);
      if (at < 0) return FALSE;
      hi->ti.cbSize = sizeof(TTTOOLINFOA);
      hi->ti.lpszText = nullptr;
      fill_info(t.tools[static_cast<size_t>(at)], &hi->ti);
      return TRUE;
    }
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

LRESULT dispatch(tooltip& t, UINT msg, WPARAM wp, LPARAM lp) {
  HWND hwnd = t.hwnd;
  switch (msg) {
    case TTM_ACTIVATE:
      t.active = wp != 0;
      if (!t.active) hide(t);
      return 0;
    case TTM_SETDELAYTIME: {
      int ms = static_cast<SHORT>(LOWORD(lp));
      switch (wp) {
        case TTDT_AUTOMATIC:
          t.delay_initial = ms;
          t.delay_autopop = ms < 0 ? -1 : ms * 10;
          t.delay_reshow = ms < 0 ? -1 : ms / 5;
          break;
        case TTDT_INITIAL: t.delay_initial = ms; break;
        case TTDT_AUTOPOP: t.delay_autopop = ms; break;
        case TTDT_RESHOW: t.delay_reshow = ms; break;
      }
      return 0;
    }
    case TTM_GETDELAYTIME:
      return delay(t, static_cast<int>(wp));
    case TTM_TRACKACTIVATE: {
      auto* ti = reinterpret_cast<const TTTOOLINFOA*>(lp);
      if (wp) {
        int at = find_tool(t, ti);
        if (at < 0) return 0;
        t.tracking = true;
        show(t, at, t.track_pos);
      } else {
        hide(t);
        t.tracking = false;
      }
      return 0;
    }
    case TTM_TRACKPOSITION:
      t.track_pos = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (t.tracking && t.shown)
        SetWindowPos(hwnd, HWND_TOPMOST, t.track_pos.x, t.track_pos.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    case TTM_SETTIPBKCOLOR:
      t.bk = static_cast<COLORREF>(wp);
      return 0;
    case TTM_SETTIPTEXTCOLOR:
      t.fg = static_cast<COLORREF>(wp);
      return 0;
    case TTM_GETTIPBKCOLOR:
      return t.bk == CLR_DEFAULT ? GetSysColor(COLOR_INFOBK) : t.bk;
    case TTM_GETTIPTEXTCOLOR:
      return t.fg == CLR_DEFAULT ? GetSysColor(COLOR_INFOTEXT) : t.fg;
    case TTM_SETMAXTIPWIDTH: {
      int old = t.max_width;
      t.max_width = static_cast<int>(lp);
      return old;
    }
    case TTM_GETMAXTIPWIDTH:
      return t.max_width;
    case TTM_SETMARGIN:
      if (lp) t.margin = *reinterpret_cast<const RECT*>(lp);
      return 0;
    case TTM_GETMARGIN:
      if (lp) *reinterpret_cast<RECT*>(lp) = t.margin;
      return 0;
    case TTM_POP:
      hide(t);
      t.current = -1;
      return 0;
    case TTM_UPDATE:
      if (t.shown && t.current >= 0) show(t, t.current, t.tracking ? t.track_pos : t.last);
      return 0;
    case TTM_WINDOWFROMPOINT:
      return lp ? reinterpret_cast<LRESULT>(WindowFromPoint(*reinterpret_cast<const POINT*>(lp))) : 0;
    case WM_TIMER:
      if (wp == kShowTimer) {
        KillTimer(hwnd, kShowTimer);
        if (t.current >= 0 && !t.suppressed && t.active && !tool_window_disabled(t, t.current))
          show(t, t.current, t.last);
      } else if (wp == kPopTimer) {
        hide(t);
        t.suppressed = true;  // not again until the mouse moves to another tool
      }
      return 0;
    case WM_SETFONT:
      t.font = reinterpret_cast<HFONT>(wp);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(t.font);
    case WM_PAINT:
      paint(t);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
      hide(t);
      return 0;
    case WM_SETCURSOR:
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return TRUE;
  }
  return tool_message(t, msg, wp, lp);
}

}  // namespace

LRESULT CALLBACK tooltip_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* t = new tooltip;  // owned by the window; freed on WM_NCDESTROY
    t->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(t));
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  tooltip* t = get(hwnd);
  if (!t) return DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hwnd, 0, 0);
    delete t;
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
  return dispatch(*t, msg, wp, lp);
}

}  // namespace hb::cc
