// The edit control's input: the keys that move the caret, delete and use
// the clipboard, typed characters (with the style's case and digit rules),
// and the mouse that places the caret and selects.
#include <cctype>

#include "controls/edit.h"

namespace hb::ctl::edit {
namespace {

// The edit of a combo box leaves the list keys to the combo box.
bool combo_key(HWND hwnd, WPARAM vk) {
  if (vk != VK_UP && vk != VK_DOWN && vk != VK_F4) return false;
  HWND parent = GetParent(hwnd);
  char cls[16] = {};
  if (!parent || !GetClassNameA(parent, cls, sizeof cls) || lstrcmpiA(cls, WC_COMBOBOXA) != 0) return false;
  SendMessageA(parent, WM_KEYDOWN, vk, 0);
  return true;
}

void home_end(edit_state& s, WPARAM vk, bool shift, bool ctrl) {
  if (!multiline(s) || ctrl) {
    move_caret(s, vk == VK_HOME ? 0 : s.text.size(), shift);
    return;
  }
  auto starts = line_starts(s.text);
  size_t st = starts[static_cast<size_t>(line_of(s.text, s.caret))];
  move_caret(s, vk == VK_HOME ? st : line_end(s.text, st), shift);
}

void up_down(edit_state& s, WPARAM vk, bool shift) {
  if (!multiline(s)) {
    move_caret(s, vk == VK_UP ? prev_char(s.text, s.caret) : next_char(s.text, s.caret), shift);
    return;
  }
  auto starts = line_starts(s.text);
  int line = line_of(s.text, s.caret);
  int to = line + (vk == VK_UP ? -1 : 1);
  if (to < 0 || to >= static_cast<int>(starts.size())) return;
  size_t column = s.caret - starts[static_cast<size_t>(line)];
  size_t st = starts[static_cast<size_t>(to)];
  move_caret(s, std::min(st + column, line_end(s.text, st)), shift);
}

// Delete removes the selection or the character after the caret; with
// shift it cuts.
void delete_key(edit_state& s, bool shift) {
  if (read_only(s)) return;
  if (shift) {
    copy_selection(s);
  } else if (sel_min(s) == sel_max(s)) {
    if (s.caret >= s.text.size()) return;
    s.caret = next_char(s.text, s.caret);
  }
  replace_selection(s, "", true, false);
}

// The control characters that the clipboard keys, undo, backspace and
// return type; false for any other character.
bool control_char(edit_state& s, UINT ch) {
  switch (ch) {
    case 0x01:  // Ctrl+A
      s.anchor = 0;
      move_caret(s, s.text.size(), true);
      return true;
    case 0x03:  // Ctrl+C
      copy_selection(s);
      return true;
    case 0x16:  // Ctrl+V
      paste(s);
      return true;
    case 0x18:  // Ctrl+X
      cut(s);
      return true;
    case 0x1A:  // Ctrl+Z
      SendMessageA(s.hwnd, EM_UNDO, 0, 0);
      return true;
    case 0x08:  // Backspace
      if (read_only(s)) return true;
      if (sel_min(s) == sel_max(s)) {
        if (s.caret == 0) return true;
        s.anchor = prev_char(s.text, s.caret);
      }
      replace_selection(s, "", true, false);
      scroll_to_caret(s);
      return true;
    case '\r':
    case '\n':
      if (!multiline(s) || read_only(s)) return true;
      replace_selection(s, "\r\n", true, true);
      scroll_to_caret(s);
      return true;
  }
  return false;
}

// The UTF-8 text of a typed character, in the case the style asks for.
std::string typed_text(DWORD style, UINT ch) {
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
  return text;
}

}  // namespace

bool on_key_down(edit_state& s, WPARAM vk) {
  if (combo_key(s.hwnd, vk)) return true;
  bool shift = key_held(VK_SHIFT);
  bool ctrl = key_held(VK_CONTROL);
  switch (vk) {
    case VK_LEFT:
      if (!shift && sel_min(s) != sel_max(s)) move_caret(s, sel_min(s), false);
      else move_caret(s, ctrl ? word_left(s.text, s.caret) : prev_char(s.text, s.caret), shift);
      return true;
    case VK_RIGHT:
      if (!shift && sel_min(s) != sel_max(s)) move_caret(s, sel_max(s), false);
      else move_caret(s, ctrl ? word_right(s.text, s.caret) : next_char(s.text, s.caret), shift);
      return true;
    case VK_HOME:
    case VK_END:
      home_end(s, vk, shift, ctrl);
      return true;
    case VK_UP:
    case VK_DOWN:
      up_down(s, vk, shift);
      return true;
    case VK_DELETE:
      delete_key(s, shift);
      return true;
    case VK_INSERT:
      if (ctrl) copy_selection(s);
      else if (shift) paste(s);
      return true;
  }
  return false;
}

void on_char(edit_state& s, UINT ch) {
  if (control_char(s, ch)) return;
  DWORD style = style_of(s.hwnd);
  if (ch < 0x20 && ch != '\t') return;
  if (ch == '\t' && !multiline(s)) return;
  if (read_only(s)) return;
  if ((style & ES_NUMBER) && !(ch >= '0' && ch <= '9')) {
    MessageBeep(0);
    return;
  }
  replace_selection(s, typed_text(style, ch), true, true);
  scroll_to_caret(s);
}

void on_button_down(edit_state& s, WPARAM keys, POINT p) {
  if (GetFocus() != s.hwnd) SetFocus(s.hwnd);
  size_t pos = pos_from_point(s, p);
  move_caret(s, pos, (keys & MK_SHIFT) != 0);
  s.tracking = true;
  SetCapture(s.hwnd);
}

void on_mouse_move(edit_state& s, POINT p) {
  if (s.tracking) move_caret(s, pos_from_point(s, p), true);
}

void on_button_up(edit_state& s) {
  if (!s.tracking) return;
  s.tracking = false;
  ReleaseCapture();
}

// A double click selects the word under the mouse.
void on_double_click(edit_state& s, POINT p) {
  size_t pos = pos_from_point(s, p);
  size_t a = pos, b = pos;
  while (a > 0 && !std::isspace(static_cast<unsigned char>(s.text[a - 1]))) --a;
  while (b < s.text.size() && !std::isspace(static_cast<unsigned char>(s.text[b]))) ++b;
  s.anchor = a;
  move_caret(s, b, true);
}

void cut(edit_state& s) {
  if (read_only(s) || s.password) return;
  copy_selection(s);
  replace_selection(s, "", true, false);
}

void clear(edit_state& s) {
  if (!read_only(s)) replace_selection(s, "", true, false);
}

}  // namespace hb::ctl::edit
