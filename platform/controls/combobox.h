// The combo box ("ComboBox"): a selection field (an edit for the simple and
// drop-down kinds) over a list box, shown below it (simple) or dropped down
// as a pop-up ("ComboLBox"). Its state and the functions of its parts
// (model, view, painting, input, procedure), each in its own file.
#pragma once

#include <string>

#include "controls/control_base.h"

namespace hb::ctl::combobox {

constexpr int kEditId = 1001;
constexpr int kListId = 1000;

struct combo_state {
  HWND hwnd = nullptr;
  HWND edit = nullptr, list = nullptr;
  HFONT font = nullptr;
  bool dropped = false, focused = false;
  int drop_height = 100;
  int field_height = 20;
  int dropped_width = 0;
  DWORD list_scroll = 0;  // the scroll bars the style named, which belong to the list
};

inline DWORD kind(const combo_state& s) { return style_of(s.hwnd) & 3; }
inline bool simple(const combo_state& s) { return kind(s) == CBS_SIMPLE; }
inline bool drop_list(const combo_state& s) { return kind(s) == CBS_DROPDOWNLIST; }

// --- Model (combobox_model.cpp): the items live in the list box ---
int current(const combo_state& s);     // the list's selection, or -1
int item_count(const combo_state& s);
std::string item_text(const combo_state& s, int i);
// The list box message that serves a CB_ message passed on unchanged, or 0.
UINT list_message(UINT msg);
// A selection the user makes (keys, typing): CBN_SELCHANGE when it moved.
void user_select(combo_state& s, int i);
LRESULT set_cur_sel(combo_state& s, WPARAM i);
LRESULT select_string(combo_state& s, WPARAM after, LPARAM text);
LRESULT reset_content(combo_state& s);
// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH: the edit's, or the selected item's.
LRESULT set_text(combo_state& s, WPARAM wp, LPARAM text);
LRESULT get_text(combo_state& s, UINT msg, WPARAM wp, LPARAM lp);

// --- View (combobox_view.cpp): the field, the button and the list's place ---
int button_width();
void layout(combo_state& s);
// The field shows the selection.
void show_selection(combo_state& s);
void drop_down(combo_state& s);
void close_up(combo_state& s, bool ok);
void set_font(combo_state& s, WPARAM wp, LPARAM lp);
LRESULT set_item_height(combo_state& s, WPARAM which, LPARAM height);
LRESULT get_item_height(combo_state& s, WPARAM which);
LRESULT dropped_control_rect(combo_state& s, RECT* out);
LRESULT dropped_width(combo_state& s);

// --- Painting (combobox_paint.cpp) ---
void paint(HWND hwnd, HDC dc);

// --- Input (combobox_input.cpp) ---
LRESULT dlg_code(combo_state& s, const MSG* m);
void on_set_focus(combo_state& s);
void on_kill_focus(combo_state& s);
void on_button_down(combo_state& s, POINT p);
void on_key_down(combo_state& s, WPARAM key);
void on_char(combo_state& s, WPARAM ch);
// WM_COMMAND from the edit or the list, passed on as CBN_ codes.
void on_command(combo_state& s, WPARAM wp, LPARAM lp);

}  // namespace hb::ctl::combobox
