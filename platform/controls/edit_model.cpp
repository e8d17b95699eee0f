// The edit control's text: character and word steps over UTF-8, lines,
// replacing the selection within the limit, undo, and the clipboard.
#include <cctype>
#include <cstring>

#include "controls/edit.h"

namespace hb::ctl::edit {

size_t next_char(const std::string& t, size_t p) {
  if (p >= t.size()) return t.size();
  // A "\r\n" pair counts as one character here and in prev_char, so stepping the caret with the
  // keys doesn't stop between the two bytes.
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
// Moves back to the lead byte when p falls inside a character: in a text of one two-byte
// character, 1 becomes 0. The end of the text is a valid position and stays as it is.
size_t clamp_pos(const std::string& t, size_t p) {
  p = std::min(p, t.size());
  while (p > 0 && p < t.size() && continuation(t[p])) --p;
  return p;
}

// Skips the spaces before p first, then the word before them: in "ab cd", 5 goes to 3 and 3 goes
// to 0.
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

std::vector<size_t> line_starts(const std::string& t) {
  // Offset 0 is a line start even in an empty text, so line_of can't return -1 and its result is a
  // valid index into this vector.
  std::vector<size_t> starts{0};
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') starts.push_back(i + 1);
  return starts;
}
// start must be the start of a line. The break is left out of the result: for "a\r\nb" and start
// 0, it is 1.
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

void changed(edit_state& s) {
  // Going straight to DefWindowProcA stores the window text without sending WM_SETTEXT back to
  // this control.
  DefWindowProcA(s.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(s.text.c_str()));
  InvalidateRect(s.hwnd, nullptr, TRUE);
  notify(s.hwnd, EN_UPDATE);
  notify(s.hwnd, EN_CHANGE);
}

bool replace_selection(edit_state& s, std::string text, bool keep_undo, bool limited) {
  size_t a = sel_min(s), b = sel_max(s);
  if (limited) {
    // The selected bytes count as free, since they are about to go: limit 10, 9 bytes of text and
    // 2 selected leave room for 3. Comparing first keeps the unsigned subtraction from wrapping
    // when set_text, which applies no limit, has stored a longer text.
    size_t room = s.limit > s.text.size() - (b - a) ? s.limit - (s.text.size() - (b - a)) : 0;
    if (text.size() > room) {
      // Cutting at room could split a character, so clamp_pos moves the cut back to the
      // character's start.
      text.resize(clamp_pos(text, room));
      notify(s.hwnd, EN_MAXTEXT);
      if (text.empty() && a == b) return false;
    }
  }
  if (keep_undo) {
    s.undo_text = s.text;
    s.undo_caret = s.caret;
    s.can_undo = true;
  }
  s.text.replace(a, b - a, text);
  s.anchor = s.caret = a + text.size();
  s.modified = true;
  changed(s);
  return true;
}

void set_text(edit_state& s, const char* text) {
  s.text = text ? text : "";
  if (!multiline(s)) {
    size_t nl = s.text.find_first_of("\r\n");
    if (nl != std::string::npos) s.text.resize(nl);
  }
  s.anchor = s.caret = 0;
  s.scroll_x = 0;
  s.first_line = 0;
  s.modified = false;
  s.can_undo = false;
  changed(s);
}

void copy_selection(const edit_state& s) {
  if (s.password || sel_min(s) == sel_max(s)) return;
  std::string part = s.text.substr(sel_min(s), sel_max(s) - sel_min(s));
  if (!OpenClipboard(s.hwnd)) return;
  EmptyClipboard();
  // CF_TEXT data ends with a null, hence the extra byte, and the clipboard needs movable memory.
  // Once SetClipboardData succeeds the system owns the block, so it isn't freed here.
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, part.size() + 1);
  if (g) {
    std::memcpy(GlobalLock(g), part.c_str(), part.size() + 1);
    GlobalUnlock(g);
    SetClipboardData(CF_TEXT, g);
  }
  CloseClipboard();
}

void paste(edit_state& s) {
  if (read_only(s) || !OpenClipboard(s.hwnd)) return;
  std::string text;
  if (HANDLE g = GetClipboardData(CF_TEXT)) {
    if (auto* p = static_cast<const char*>(GlobalLock(g))) text = p;
    GlobalUnlock(g);
  }
  CloseClipboard();
  if (!multiline(s)) {
    size_t nl = text.find_first_of("\r\n");
    if (nl != std::string::npos) text.resize(nl);
  }
  // Without this check an empty clipboard would delete the selection.
  if (!text.empty()) replace_selection(s, text, true, true);
}

// The undone text becomes the one a second undo brings back.
bool undo(edit_state& s) {
  if (!s.can_undo || read_only(s)) return false;
  // can_undo stays set, so the two texts can be swapped back and forth.
  std::string redo = s.text;
  size_t redo_caret = s.caret;
  s.text = s.undo_text;
  s.anchor = s.caret = clamp_pos(s.text, s.undo_caret);
  s.undo_text = redo;
  s.undo_caret = redo_caret;
  changed(s);
  return true;
}

LRESULT get_line(const edit_state& s, int line, char* buf) {
  auto starts = line_starts(s.text);
  if (line < 0 || line >= static_cast<int>(starts.size()) || !buf) return 0;
  WORD room;
  // On entry the first WORD of buf holds its capacity, which must be read before the text
  // overwrites it. No null is added after the copied bytes.
  std::memcpy(&room, buf, sizeof room);
  size_t st = starts[static_cast<size_t>(line)];
  size_t n = std::min<size_t>(line_end(s.text, st) - st, room);
  std::memcpy(buf, s.text.data() + st, n);
  return static_cast<LRESULT>(n);
}

LRESULT line_index(const edit_state& s, int line) {
  auto starts = line_starts(s.text);
  if (line < 0) line = line_of(s.text, s.caret);
  return line < static_cast<int>(starts.size()) ? static_cast<LRESULT>(starts[static_cast<size_t>(line)]) : -1;
}

LRESULT line_length(const edit_state& s, WPARAM pos) {
  size_t at = static_cast<int>(pos) < 0 ? s.caret : std::min(s.text.size(), static_cast<size_t>(pos));
  auto starts = line_starts(s.text);
  size_t st = starts[static_cast<size_t>(line_of(s.text, at))];
  return static_cast<LRESULT>(line_end(s.text, st) - st);
}

}  // namespace hb::ctl::edit
