// The list box: single, multiple and extended selection, sorted lists,
// owner-drawn items of fixed or variable height, item data, scrolling. The
// drop-down list of a combo box is one too ("ComboLBox"), reporting to the
// combo box. Its state and the functions of its parts (model, view,
// painting, input, procedure), each in its own file.
#pragma once

#include <string>
#include <vector>

#include "controls/control_base.h"

namespace hb::ctl::listbox {

struct item {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
  int height = 0;
};

struct list_state {
  HWND hwnd = nullptr;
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

inline DWORD style(const list_state& s) { return style_of(s.hwnd); }
inline bool owner_draw(DWORD st) { return (st & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
inline bool has_strings(DWORD st) { return !owner_draw(st) || (st & LBS_HASSTRINGS); }
inline bool multi(DWORD st) { return (st & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
inline int count(const list_state& s) { return static_cast<int>(s.items.size()); }
inline bool valid(const list_state& s, int i) { return i >= 0 && i < count(s); }
inline item& item_at(list_state& s, int i) { return s.items[static_cast<size_t>(i)]; }
inline const item& item_at(const list_state& s, int i) { return s.items[static_cast<size_t>(i)]; }
inline int height_of(const list_state& s, int i) {
  return item_at(s, i).height ? item_at(s, i).height : s.item_height;
}

// Who hears of the list and draws its owner-drawn items: the combo box of a
// drop-down list, else the parent; with the type and id they go by.
inline HWND owner_of(const list_state& s) { return s.notify_to ? s.notify_to : GetParent(s.hwnd); }
inline UINT ctl_type(const list_state& s) { return s.notify_to ? ODT_COMBOBOX : ODT_LISTBOX; }
inline UINT ctl_id(const list_state& s) {
  return static_cast<UINT>(s.notify_to ? GetDlgCtrlID(s.notify_to) : GetDlgCtrlID(s.hwnd));
}

// --- Model (listbox_model.cpp): items, their texts and data, the selection ---
// An LBN_ code to the combo box, or to the parent when the list notifies.
void lb_notify(list_state& s, UINT code);
// WM_DELETEITEM for an item that the owner may have to free.
void delete_item_notice(list_state& s, int i);
int insert(list_state& s, int at, LPARAM value, bool sorted);
LRESULT delete_string(list_state& s, int i);
void reset_content(list_state& s);
LRESULT get_text(const list_state& s, DWORD st, int i, char* buf);
LRESULT get_text_length(const list_state& s, DWORD st, int i);
int find(const list_state& s, DWORD st, int after, LPCSTR text, bool exact);
// Selection changed by the user: single lists move the one selection.
void select_single(list_state& s, int i, bool by_user);
void select_range(list_state& s, int a, int b, bool on);
LRESULT set_sel(list_state& s, bool on, int i);
LRESULT get_sel_items(list_state& s, int room, int* out);

// --- View (listbox_view.cpp): visible items, scrolling, item rectangles ---
int visible_count(const list_state& s);
void update_scroll(list_state& s);
void redraw(list_state& s);
void set_top(list_state& s, int top);
void ensure_visible(list_state& s, int i);
bool item_rect(const list_state& s, int i, RECT* out);
// The item under a client point; `outside` when the point is on none.
int item_from_point(const list_state& s, POINT p, bool* outside);
void on_vscroll(list_state& s, WPARAM wp);
LRESULT set_item_height(list_state& s, int i, int height);

// --- Painting (listbox_paint.cpp) ---
void paint(HWND hwnd, HDC dc);

// --- Input (listbox_input.cpp) ---
void click_item(list_state& s, int i, WPARAM keys);
void on_button_down(list_state& s, WPARAM keys, POINT p);
void on_double_click(list_state& s, POINT p);
void on_key_down(list_state& s, WPARAM vk);
void on_char(list_state& s, WPARAM ch);

}  // namespace hb::ctl::listbox
