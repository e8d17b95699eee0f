// The edit control: single and multi-line text with a caret, a selection,
// the clipboard keys, one level of undo and a length limit. Positions are
// byte offsets into the UTF-8 text, kept on character boundaries. Its state
// and the functions of its parts (model, view, painting, input, procedure),
// each in its own file.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "controls/control_base.h"

namespace hb::ctl::edit {

constexpr size_t kDefaultLimit = 32767;
constexpr int kMargin = 2;

struct edit_state {
  HWND hwnd = nullptr;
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

inline bool multiline(const edit_state& s) { return (style_of(s.hwnd) & ES_MULTILINE) != 0; }
inline bool read_only(const edit_state& s) { return (style_of(s.hwnd) & ES_READONLY) != 0; }
inline size_t sel_min(const edit_state& s) { return std::min(s.anchor, s.caret); }
inline size_t sel_max(const edit_state& s) { return std::max(s.anchor, s.caret); }
inline bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// --- Model (edit_model.cpp): the text, positions in it, changes and undo ---
size_t next_char(const std::string& t, size_t p);
size_t prev_char(const std::string& t, size_t p);
size_t clamp_pos(const std::string& t, size_t p);
size_t word_left(const std::string& t, size_t p);
size_t word_right(const std::string& t, size_t p);
// Line starts of a multi-line text ("\r\n" or "\n" ends a line).
std::vector<size_t> line_starts(const std::string& t);
size_t line_end(const std::string& t, size_t start);
int line_of(const std::string& t, size_t pos);
// The text as shown: password characters in place of a password's.
std::string shown(const edit_state& s, const std::string& part);
// After a change: the window text follows, a repaint, EN_UPDATE, EN_CHANGE.
void changed(edit_state& s);
// Replaces the selection with text as typing does; false when nothing fits.
bool replace_selection(edit_state& s, std::string text, bool keep_undo, bool limited);
void set_text(edit_state& s, const char* text);
void copy_selection(const edit_state& s);
void paste(edit_state& s);
bool undo(edit_state& s);
// EM_ messages that read lines: EM_GETLINE, EM_LINEINDEX, EM_LINELENGTH.
LRESULT get_line(const edit_state& s, int line, char* buf);
LRESULT line_index(const edit_state& s, int line);
LRESULT line_length(const edit_state& s, WPARAM pos);

// --- View (edit_view.cpp): measuring, scrolling, the caret's place ---
int text_width(HDC dc, const std::string& t);
// Where a line of [start, end) begins in a client area width wide: at the
// margin, centred (ES_CENTER) or against the right margin (ES_RIGHT); a
// scrolled single line keeps to the left.
int line_x(HDC dc, const edit_state& s, size_t start, size_t end, int width);
size_t pos_from_point(edit_state& s, POINT p);
void scroll_to_caret(edit_state& s);
void move_caret(edit_state& s, size_t pos, bool extend);
void set_sel(edit_state& s, int start, int end);

// --- Painting (edit_paint.cpp) ---
void paint(HWND hwnd, HDC dc);

// --- Input (edit_input.cpp) ---
// The keys that move, delete and copy; false for a key left to the window.
bool on_key_down(edit_state& s, WPARAM vk);
// A typed character (and the control characters of the clipboard keys).
void on_char(edit_state& s, UINT ch);
void on_button_down(edit_state& s, WPARAM keys, POINT p);
void on_mouse_move(edit_state& s, POINT p);
void on_button_up(edit_state& s);
void on_double_click(edit_state& s, POINT p);
// WM_CUT and WM_CLEAR: the selection goes (to the clipboard first for a cut).
void cut(edit_state& s);
void clear(edit_state& s);

}  // namespace hb::ctl::edit
