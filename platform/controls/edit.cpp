// The edit control: single and multi-line text with a caret, a selection,
// the clipboard keys, one level of undo and a length limit. Positions are
// byte offsets into the UTF-8 text, kept on character boundaries.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "controls/control_base.h"

namespace hb::ctl {
namespace {

constexpr size_t kDefaultLimit = 32767;
constexpr int kMargin = 2;

struct edit_state {
  HFONT font = nullptr;
  std::string text;
  size_t anchor = 0, caret = 0;
  size_t limit = kDefaultLimit;
  bool modified = false, focused = false, tracking = false;
  char password = 0;
  std::string undo_text;
  size_t undo_caret = 0;
  bool can_undo = false;
  int scroll_x = 0;      // pixels, single-line
  int first_line = 0;    // multi-line
};

bool multiline(HWND hwnd) { return (style_of(hwnd) & ES_MULTILINE) != 0; }
bool read_only(HWND hwnd) { return (style_of(hwnd) & ES_READONLY) != 0; }
size_t sel_min(const edit_state& s) { return std::min(s.anchor, s.caret); }
size_t sel_max(const edit_state& s) { return std::max(s.anchor, s.caret); }
bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t next_char(const std::string& t, size_t p) {
  if (p >= t.size()) return t.size();
  if (t.compare(p, 2, "\r\n") == 0) return p + 2;
  ++p;
  while (p < t.size() && continuation(t[p])) ++p;
  return p;
}
size_t prev_char(const std::string& t, size_t p) {
  if (p == 0) return 0;
  if (p >= 2 && t.compare(p - 2, 2, "\r\n") == 0) return p - 2;
  --p;
  while (p > 0 && continuation(t[p])) --p;
  return p;
}
size_t clamp_pos(const std::string& t, size_t p) {
  p = std::min(p, t.size());
  while (p > 0 && p < t.size() && continuation(t[p])) --p;
  return p;
}

// Line starts of a multi-line text ("\r\n" or "\n" ends a line).
std::vector<size_t> line_starts(const std::string& t) {
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') starts.push_back(i + 1);
  return starts;
}
size_t line_end(const std::string& t, size_t start) {
  size_t e = t.find('\n', start);
  if (e == std::string::npos) return t.size();
  if (e > start && t[e - 1] == '\r') --e;
  return e;
}
int line_of(const std::string& t, size_t pos) {
  auto starts = line_starts(t);
  return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
}

std::string shown(const edit_state& s, const std::string& part) {
  if (!s.password) return part;
  size_t n = 0;
  for (char c : part)
    if (!continuation(c)) ++n;
  return std::string(n, s.password);
}

void sync_window_text(HWND hwnd, const edit_state& s) {
  DefWindowProcA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
}

void changed(HWND hwnd, edit_state* s) {
  sync_window_text(hwnd, *s);
  InvalidateRect(hwnd, nullptr, TRUE);
  notify(hwnd, EN_UPDATE);
  notify(hwnd, EN_CHANGE);
}

// Replaces the selection with text as typing does; false when nothing fits.
bool replace_selection(HWND hwnd, edit_state* s, std::string text, bool keep_undo, bool limited) {
  size_t a = sel_min(*s), b = sel_max(*s);
  if (limited) {
    size_t room = s->limit > s->text.size() - (b - a) ? s->limit - (s->text.size() - (b - a)) : 0;
    if (text.size() > room) {
      text.resize(clamp_pos(text, room));
      notify(hwnd, EN_MAXTEXT);
      if (text.empty() && a == b) return false;
    }
  }
  if (keep_undo) {
    s->undo_text = s->text;
    s->undo_caret = s->caret;
    s->can_undo = true;
  }
  s->text.replace(a, b - a, text);
  s->anchor = s->caret = a + text.size();
  s->modified = true;
  changed(hwnd, s);
  return true;
}

void set_text(HWND hwnd, edit_state* s, const char* text) {
  s->text = text ? text : "";
  if (!multiline(hwnd)) {
    size_t nl = s->text.find_first_of("\r\n");
    if (nl != std::string::npos) s->text.resize(nl);
  }
  s->anchor = s->caret = 0;
  s->scroll_x = 0;
  s->first_line = 0;
  s->modified = false;
  s->can_undo = false;
  changed(hwnd, s);
}

void copy_selection(HWND hwnd, const edit_state& s) {
  if (s.password || sel_min(s) == sel_max(s)) return;
  std::string part = s.text.substr(sel_min(s), sel_max(s) - sel_min(s));
  if (!OpenClipboard(hwnd)) return;
  EmptyClipboard();
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, part.size() + 1);
  if (g) {
    std::memcpy(GlobalLock(g), part.c_str(), part.size() + 1);
    GlobalUnlock(g);
    SetClipboardData(CF_TEXT, g);
  }
  CloseClipboard();
}

void paste(HWND hwnd, edit_state* s) {
  if (read_only(hwnd) || !OpenClipboard(hwnd)) return;
  std::string text;
  if (HANDLE g = GetClipboardData(CF_TEXT)) {
    if (auto* p = static_cast<const char*>(GlobalLock(g))) text = p;
    GlobalUnlock(g);
  }
  CloseClipboard();
  if (!multiline(hwnd)) {
    size_t nl = text.find_first_of("\r\n");
    if (nl != std::string::npos) text.resize(nl);
  }
  if (!text.empty()) replace_selection(hwnd, s, text, true, true);
}

HDC measuring_dc(const edit_state& s, HGDIOBJ* old) {
  HDC dc = CreateCompatibleDC(nullptr);
  *old = SelectObject(dc, font_or_default(s.font));
  return dc;
}
int text_width(HDC dc, const std::string& t) {
  SIZE sz{};
  if (!t.empty()) GetTextExtentPoint32A(dc, t.c_str(), static_cast<int>(t.size()), &sz);
  return sz.cx;
}

// The byte offset in [start, end) nearest to pixel x.
size_t pos_in_line(HDC dc, const edit_state& s, size_t start, size_t end, int x) {
  size_t best = start;
  int best_d = std::abs(x);
  for (size_t p = start; p < end;) {
    p = next_char(s.text, p);
    int w = text_width(dc, shown(s, s.text.substr(start, p - start)));
    int d = std::abs(x - w);
    if (d < best_d) {
      best = p;
      best_d = d;
    }
  }
  return best;
}

size_t pos_from_point(HWND hwnd, edit_state* s, POINT p) {
  HGDIOBJ old;
  HDC dc = measuring_dc(*s, &old);
  size_t pos;
  if (multiline(hwnd)) {
    auto starts = line_starts(s->text);
    int line = s->first_line + (p.y - kMargin) / font_height(s->font);
    line = std::clamp(line, 0, static_cast<int>(starts.size()) - 1);
    size_t st = starts[static_cast<size_t>(line)];
    pos = pos_in_line(dc, *s, st, line_end(s->text, st), p.x - kMargin);
  } else {
    pos = pos_in_line(dc, *s, 0, s->text.size(), p.x - kMargin + s->scroll_x);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  return pos;
}

void scroll_to_caret(HWND hwnd, edit_state* s) {
  RECT r;
  GetClientRect(hwnd, &r);
  if (multiline(hwnd)) {
    int lines_shown = std::max(1, static_cast<int>((r.bottom - 2 * kMargin) / font_height(s->font)));
    int line = line_of(s->text, s->caret);
    if (line < s->first_line) s->first_line = line;
    if (line >= s->first_line + lines_shown) s->first_line = line - lines_shown + 1;
    return;
  }
  HGDIOBJ old;
  HDC dc = measuring_dc(*s, &old);
  int x = text_width(dc, shown(*s, s->text.substr(0, s->caret)));
  SelectObject(dc, old);
  DeleteDC(dc);
  int width = std::max(1, static_cast<int>(r.right - 2 * kMargin));
  if (x < s->scroll_x) s->scroll_x = std::max(0, x - width / 3);
  if (x > s->scroll_x + width) s->scroll_x = x - width + width / 3;
}

void move_caret(HWND hwnd, edit_state* s, size_t pos, bool extend) {
  s->caret = clamp_pos(s->text, pos);
  if (!extend) s->anchor = s->caret;
  scroll_to_caret(hwnd, s);
  InvalidateRect(hwnd, nullptr, TRUE);
}

size_t word_left(const std::string& t, size_t p) {
  while (p > 0 && std::isspace(static_cast<unsigned char>(t[p - 1]))) --p;
  while (p > 0 && !std::isspace(static_cast<unsigned char>(t[p - 1]))) --p;
  return p;
}
size_t word_right(const std::string& t, size_t p) {
  while (p < t.size() && !std::isspace(static_cast<unsigned char>(t[p]))) ++p;
  while (p < t.size() && std::isspace(static_cast<unsigned char>(t[p]))) ++p;
  return p;
}

// The edit of a combo box leaves the list keys to the combo box.
bool combo_key(HWND hwnd, WPARAM vk) {
  if (vk != VK_UP && vk != VK_DOWN && vk != VK_F4) return false;
  HWND parent = GetParent(hwnd);
  char cls[16] = {};
  if (!parent || !GetClassNameA(parent, cls, sizeof cls) || lstrcmpiA(cls, WC_COMBOBOXA) != 0) return false;
  SendMessageA(parent, WM_KEYDOWN, vk, 0);
  return true;
}

bool key_down(HWND hwnd, edit_state* s, WPARAM vk) {
  if (combo_key(hwnd, vk)) return true;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  switch (vk) {
    case VK_LEFT:
      if (!shift && sel_min(*s) != sel_max(*s)) move_caret(hwnd, s, sel_min(*s), false);
      else move_caret(hwnd, s, ctrl ? word_left(s->text, s->caret) : prev_char(s->text, s->caret), shift);
      return true;
    case VK_RIGHT:
      if (!shift && sel_min(*s) != sel_max(*s)) move_caret(hwnd, s, sel_max(*s), false);
      else move_caret(hwnd, s, ctrl ? word_right(s->text, s->caret) : next_char(s->text, s->caret), shift);
      return true;
    case VK_HOME:
    case VK_END: {
      if (!multiline(hwnd) || ctrl) {
        move_caret(hwnd, s, vk == VK_HOME ? 0 : s->text.size(), shift);
        return true;
      }
      auto starts = line_starts(s->text);
      size_t st = starts[static_cast<size_t>(line_of(s->text, s->caret))];
      move_caret(hwnd, s, vk == VK_HOME ? st : line_end(s->text, st), shift);
      return true;
    }
    case VK_UP:
    case VK_DOWN: {
      if (!multiline(hwnd)) {
        move_caret(hwnd, s, vk == VK_UP ? prev_char(s->text, s->caret) : next_char(s->text, s->caret), shift);
        return true;
      }
      auto starts = line_starts(s->text);
      int line = line_of(s->text, s->caret);
      int to = line + (vk == VK_UP ? -1 : 1);
      if (to < 0 || to >= static_cast<int>(starts.size())) return true;
      size_t column = s->caret - starts[static_cast<size_t>(line)];
      size_t st = starts[static_cast<size_t>(to)];
      move_caret(hwnd, s, std::min(st + column, line_end(s->text, st)), shift);
      return true;
    }
    case VK_DELETE:
      if (read_only(hwnd)) return true;
      if (shift) {
        copy_selection(hwnd, *s);
      } else if (sel_min(*s) == sel_max(*s)) {
        if (s->caret >= s->text.size()) return true;
        s->caret = next_char(s->text, s->caret);
      }
      replace_selection(hwnd, s, "", true, false);
      return true;
    case VK_INSERT:
      if (ctrl) copy_selection(hwnd, *s);
      else if (shift) paste(hwnd, s);
      return true;
  }
  return false;
}

void typed(HWND hwnd, edit_state* s, UINT ch) {
  DWORD style = style_of(hwnd);
  switch (ch) {
    case 0x01:  // Ctrl+A
      s->anchor = 0;
      move_caret(hwnd, s, s->text.size(), true);
      return;
    case 0x03:  // Ctrl+C
      copy_selection(hwnd, *s);
      return;
    case 0x16:  // Ctrl+V
      paste(hwnd, s);
      return;
    case 0x18:  // Ctrl+X
      if (read_only(hwnd) || s->password) return;
      copy_selection(hwnd, *s);
      replace_selection(hwnd, s, "", true, false);
      return;
    case 0x1A:  // Ctrl+Z
      SendMessageA(hwnd, EM_UNDO, 0, 0);
      return;
    case 0x08:  // Backspace
      if (read_only(hwnd)) return;
      if (sel_min(*s) == sel_max(*s)) {
        if (s->caret == 0) return;
        s->anchor = prev_char(s->text, s->caret);
      }
      replace_selection(hwnd, s, "", true, false);
      scroll_to_caret(hwnd, s);
      return;
    case '\r':
    case '\n':
      if (!multiline(hwnd) || read_only(hwnd)) return;
      replace_selection(hwnd, s, "\r\n", true, true);
      scroll_to_caret(hwnd, s);
      return;
  }
  if (ch < 0x20 && ch != '\t') return;
  if (ch == '\t' && !multiline(hwnd)) return;
  if (read_only(hwnd)) return;
  if ((style & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
    MessageBeep(0);
    return;
  }
  std::string text;
  if (ch < 0x80) {
    char c = static_cast<char>(ch);
    if (style & ES_UPPERCASE) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (style & ES_LOWERCASE) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    text.assign(1, c);
  } else {
    // Characters beyond ASCII arrive as their code point.
    char16_t w = static_cast<char16_t>(ch);
    char buf[8];
    int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(&w), 1, buf, sizeof buf, nullptr, nullptr);
    text.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
  }
  replace_selection(hwnd, s, text, true, true);
  scroll_to_caret(hwnd, s);
}

void draw_run(HDC dc, const edit_state& s, int x, int y, const std::string& part, bool selected, int h) {
  if (part.empty()) return;
  std::string t = shown(s, part);
  if (selected) {
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    SetBkMode(dc, OPAQUE);
  }
  TextOutA(dc, x, y, t.c_str(), static_cast<int>(t.size()));
  if (selected) SetBkMode(dc, TRANSPARENT);
  (void)h;
}

void paint_line(HDC dc, const edit_state& s, size_t start, size_t end, int x, int y, int h, COLORREF text_color) {
  size_t a = std::clamp(sel_min(s), start, end), b = std::clamp(sel_max(s), start, end);
  bool show_sel = s.focused && a < b;
  if (!show_sel) a = b = end;
  std::string before = s.text.substr(start, a - start);
  std::string sel = s.text.substr(a, b - a);
  std::string after = s.text.substr(b, end - b);
  SetTextColor(dc, text_color);
  draw_run(dc, s, x, y, before, false, h);
  int x2 = x + text_width(dc, shown(s, before));
  draw_run(dc, s, x2, y, sel, true, h);
  int x3 = x2 + text_width(dc, shown(s, sel));
  SetTextColor(dc, text_color);
  draw_run(dc, s, x3, y, after, false, h);
  if (s.focused && s.caret >= start && s.caret <= end) {
    int cx = x + text_width(dc, shown(s, s.text.substr(start, s.caret - start)));
    RECT caret{cx, y, cx + 1, y + h};
    InvertRect(dc, &caret);
  }
}

void paint(HWND hwnd, HDC dc) {
  auto* s = state<edit_state>(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  bool plain = read_only(hwnd) || !IsWindowEnabled(hwnd);
  HBRUSH b = control_brush(hwnd, dc, plain ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT);
  COLORREF text_color = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  if (b) FillRect(dc, &r, b);
  HGDIOBJ old = SelectObject(dc, font_or_default(s->font));
  SetBkMode(dc, TRANSPARENT);
  int h = font_height(s->font);
  IntersectClipRect(dc, r.left + 1, r.top, r.right - 1, r.bottom);
  if (multiline(hwnd)) {
    auto starts = line_starts(s->text);
    int y = kMargin;
    for (size_t i = static_cast<size_t>(s->first_line); i < starts.size() && y < r.bottom; ++i, y += h)
      paint_line(dc, *s, starts[i], line_end(s->text, starts[i]), kMargin, y, h, text_color);
  } else {
    int y = std::max(0, static_cast<int>((r.bottom - h) / 2));
    int x = kMargin - s->scroll_x;
    DWORD align = style_of(hwnd) & (ES_CENTER | ES_RIGHT);
    if (align && s->scroll_x == 0) {
      int w = text_width(dc, shown(*s, s->text));
      if (align == ES_RIGHT) x = r.right - kMargin - w - 1;
      else x = (r.right - w) / 2;
    }
    paint_line(dc, *s, 0, s->text.size(), x, y, h, text_color);
  }
  SelectObject(dc, old);
}

LRESULT get_line(const edit_state& s, int line, char* buf) {
  auto starts = line_starts(s.text);
  if (line < 0 || line >= static_cast<int>(starts.size()) || !buf) return 0;
  WORD room;
  std::memcpy(&room, buf, sizeof room);
  size_t st = starts[static_cast<size_t>(line)];
  size_t n = std::min<size_t>(line_end(s.text, st) - st, room);
  std::memcpy(buf, s.text.data() + st, n);
  return static_cast<LRESULT>(n);
}

}  // namespace

LRESULT CALLBACK edit_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* s = state<edit_state>(hwnd);
  switch (msg) {
    case WM_NCCREATE: {
      s = attach<edit_state>(hwnd);
      if (style_of(hwnd) & ES_PASSWORD) s->password = '*';
      if (multiline(hwnd)) s->limit = 0x7FFFFFFE;
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
      if (cs && cs->lpszName) s->text = cs->lpszName;
      break;
    }
    case WM_NCDESTROY:
      detach<edit_state>(hwnd);
      break;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      auto* m = reinterpret_cast<const MSG*>(lparam);
      if (multiline(hwnd) && (style_of(hwnd) & ES_WANTRETURN) && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN)
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wparam);
      if (LOWORD(lparam)) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(s->font);
    case WM_SETTEXT:
      set_text(hwnd, s, reinterpret_cast<LPCSTR>(lparam));
      return TRUE;
    case WM_GETTEXT: {
      auto* buf = reinterpret_cast<char*>(lparam);
      if (!buf || !wparam) return 0;
      size_t n = std::min(s->text.size(), static_cast<size_t>(wparam) - 1);
      std::memcpy(buf, s->text.data(), n);
      buf[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(s->text.size());
    case WM_SETFOCUS:
      s->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      notify(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      notify(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_KEYDOWN:
      if (key_down(hwnd, s, wparam)) return 0;
      break;
    case WM_CHAR:
      typed(hwnd, s, static_cast<UINT>(wparam));
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      size_t pos = pos_from_point(hwnd, s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      move_caret(hwnd, s, pos, (wparam & MK_SHIFT) != 0);
      s->tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->tracking)
        move_caret(hwnd, s, pos_from_point(hwnd, s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}), true);
      return 0;
    case WM_LBUTTONUP:
      if (s->tracking) {
        s->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_LBUTTONDBLCLK: {
      size_t pos = pos_from_point(hwnd, s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      size_t a = pos, b = pos;
      while (a > 0 && !std::isspace(static_cast<unsigned char>(s->text[a - 1]))) --a;
      while (b < s->text.size() && !std::isspace(static_cast<unsigned char>(s->text[b]))) ++b;
      s->anchor = a;
      move_caret(hwnd, s, b, true);
      return 0;
    }
    case EM_GETSEL: {
      auto a = static_cast<DWORD>(sel_min(*s)), b = static_cast<DWORD>(sel_max(*s));
      if (wparam) *reinterpret_cast<DWORD*>(wparam) = a;
      if (lparam) *reinterpret_cast<DWORD*>(lparam) = b;
      return MAKELRESULT(std::min<DWORD>(a, 0xFFFF), std::min<DWORD>(b, 0xFFFF));
    }
    case EM_SETSEL: {
      auto start = static_cast<int>(wparam), end = static_cast<int>(lparam);
      if (start < 0) {
        s->anchor = s->caret;  // -1 removes the selection
      } else {
        size_t a = static_cast<size_t>(start);
        size_t b = end < 0 ? s->text.size() : static_cast<size_t>(end);
        s->anchor = clamp_pos(s->text, a);
        s->caret = clamp_pos(s->text, b);
      }
      scroll_to_caret(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case EM_REPLACESEL:
      replace_selection(hwnd, s, lparam ? reinterpret_cast<LPCSTR>(lparam) : "", wparam != 0, true);
      scroll_to_caret(hwnd, s);
      return 0;
    case EM_LIMITTEXT:
      s->limit = wparam ? static_cast<size_t>(wparam) : (multiline(hwnd) ? 0xFFFFFFFFu : 0x7FFFFFFEu);
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(s->limit);
    case EM_SETREADONLY: {
      DWORD style = style_of(hwnd);
      SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wparam ? style | ES_READONLY : style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_GETMODIFY:
      return s->modified;
    case EM_SETMODIFY:
      s->modified = wparam != 0;
      return 0;
    case EM_SETPASSWORDCHAR:
      s->password = static_cast<char>(wparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR:
      return static_cast<unsigned char>(s->password);
    case EM_CANUNDO:
      return s->can_undo;
    case EM_UNDO:
    case WM_UNDO: {
      if (!s->can_undo || read_only(hwnd)) return FALSE;
      std::string redo = s->text;
      size_t redo_caret = s->caret;
      s->text = s->undo_text;
      s->anchor = s->caret = clamp_pos(s->text, s->undo_caret);
      s->undo_text = redo;
      s->undo_caret = redo_caret;
      changed(hwnd, s);
      return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
      s->can_undo = false;
      return 0;
    case EM_GETLINECOUNT:
      return multiline(hwnd) ? static_cast<LRESULT>(line_starts(s->text).size()) : 1;
    case EM_LINEINDEX: {
      auto starts = line_starts(s->text);
      int line = static_cast<int>(wparam) < 0 ? line_of(s->text, s->caret) : static_cast<int>(wparam);
      return line < static_cast<int>(starts.size()) ? static_cast<LRESULT>(starts[static_cast<size_t>(line)]) : -1;
    }
    case EM_LINEFROMCHAR:
      return line_of(s->text, static_cast<int>(wparam) < 0 ? s->caret : std::min(s->text.size(), static_cast<size_t>(wparam)));
    case EM_LINELENGTH: {
      size_t pos = static_cast<int>(wparam) < 0 ? s->caret : std::min(s->text.size(), static_cast<size_t>(wparam));
      auto starts = line_starts(s->text);
      size_t st = starts[static_cast<size_t>(line_of(s->text, pos))];
      return static_cast<LRESULT>(line_end(s->text, st) - st);
    }
    case EM_GETLINE:
      return get_line(*s, static_cast<int>(wparam), reinterpret_cast<char*>(lparam));
    case EM_GETFIRSTVISIBLELINE:
      return s->first_line;
    case EM_SCROLLCARET:
      scroll_to_caret(hwnd, s);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case EM_GETRECT:
      if (lparam) {
        GetClientRect(hwnd, reinterpret_cast<RECT*>(lparam));
        InflateRect(reinterpret_cast<RECT*>(lparam), -kMargin, 0);
      }
      return 0;
    case EM_SETMARGINS:
      return 0;
    case WM_COPY:
      copy_selection(hwnd, *s);
      return 0;
    case WM_CUT:
      if (read_only(hwnd) || s->password) return 0;
      copy_selection(hwnd, *s);
      replace_selection(hwnd, s, "", true, false);
      return 0;
    case WM_PASTE:
      paste(hwnd, s);
      return 0;
    case WM_CLEAR:
      if (!read_only(hwnd)) replace_selection(hwnd, s, "", true, false);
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
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

}  // namespace hb::ctl
