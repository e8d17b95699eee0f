// The list view control ("SysListView32"): its state and the functions of
// its parts (model, view geometry, painting, input, extras), each in its
// own file.
#pragma once

#include <string>
#include <vector>

#include "commctrl/common.h"
#include "commctrl/range_set.h"

namespace hb::cc::lv {

struct subitem {
  std::string text;
  bool text_callback = false;
  int image = I_IMAGENONE;
};

struct item {
  std::string text;
  bool text_callback = false;
  int image = I_IMAGENONE;
  UINT state = 0;  // every state bit but selected and focused (kept in the view)
  LPARAM param = 0;
  int indent = 0;
  std::vector<subitem> subs;  // index = subitem - 1
};

struct column {
  int fmt = LVCFMT_LEFT;
  int subitem = 0;
  int image = -1;
  std::string text;
};

// What one cell shows, resolved through callbacks.
struct cell {
  std::string text;
  int image = I_IMAGENONE;
  UINT state = 0;
  LPARAM param = 0;
  int indent = 0;
};

struct listview {
  HWND hwnd = nullptr;
  // The window's style as the control last heard of it: at creation and on
  // WM_STYLECHANGED, the one way its LVS_ bits change. Only those bits are
  // read from it, several times a message, without a look into the window
  // table; the window's own bits (visible, scroll bars) change apart from it.
  DWORD style = 0;
  HWND header = nullptr;
  HWND tips = nullptr;
  HWND edit = nullptr;
  DWORD ex_style = 0;
  std::vector<column> columns;
  std::vector<item> items;  // not used in owner-data mode
  int data_count = 0;       // the item count of owner-data mode
  range_set selected;
  int focused = -1;
  int mark = -1;
  int hot = -1;
  int top = 0;       // first visible row (report, list: first visible column of rows)
  int scroll_x = 0;  // report: horizontal scroll in pixels
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};
  bool own_state_images = false;
  HFONT font = nullptr;
  int line_height = 0;  // text height of the font, measured when the font is set
  COLORREF bk_color = 0, text_color = 0, text_bk_color = 0;
  UINT callback_mask = 0;
  int list_column_width = 0;
  int hint_from = -1, hint_to = -1;  // last cache hint sent
  bool in_layout = false;
  bool redraw = true;
  // Mouse.
  bool left_down = false, right_down = false, double_click = false;
  POINT down_point{0, 0};
  int down_item = -1, down_subitem = 0;
  // Dragging a scroll bar's thumb: the bar (-1 when not), where it started.
  int thumb_bar = -1, thumb_pos = 0, thumb_along = 0;
  // Type-ahead search.
  std::string search;
  DWORD search_time = 0;
  // Tips.
  int tip_item = -1, tip_subitem = -1;
  std::string tip_text;
  // Label editing.
  int edit_item = -1;
  bool edit_ending = false;
};

listview* get(HWND hwnd);
DWORD style(const listview& lv);
DWORD view_type(const listview& lv);
bool owner_data(const listview& lv);
bool is_report(const listview& lv);

// --- Model (lv_model.cpp) ---
int count(const listview& lv);
bool valid(const listview& lv, int i);
// State bits of an item (selected and focused from the view, the rest from
// the item or, for bits in the callback mask, from the parent).
UINT item_state(listview& lv, int i, UINT mask);
// Changes state bits with LVN_ITEMCHANGING/CHANGED; i = -1 for every item.
bool set_item_state(listview& lv, int i, UINT state, UINT mask);
// Selection moves that the mouse and keys make.
void select_only(listview& lv, int i);
void select_range(listview& lv, int from, int to, bool keep_others);
void deselect_all(listview& lv, int except = -1);
void set_focus_item(listview& lv, int i);
cell get_cell(listview& lv, int i, int sub, bool want_image);
LRESULT insert_item(listview& lv, const LVITEMA* in);
bool set_item(listview& lv, const LVITEMA* in);
bool get_item(listview& lv, LVITEMA* io);
int get_item_text(listview& lv, int i, LVITEMA* io);
bool set_item_text(listview& lv, int i, const LVITEMA* in);
bool delete_item(listview& lv, int i);
bool delete_all(listview& lv, bool destroying);
bool set_item_count(listview& lv, int n, DWORD flags);
int find_item(listview& lv, int start, const LVFINDINFOA* fi);
int next_item(listview& lv, int start, UINT flags);
bool sort_items(listview& lv, PFNLVCOMPARE fn, LPARAM param, bool by_index);
int insert_column(listview& lv, int at, const LVCOLUMNA* in);
bool set_column(listview& lv, int at, const LVCOLUMNA* in);
bool get_column(listview& lv, int at, LVCOLUMNA* io);
bool delete_column(listview& lv, int at);
int column_width(const listview& lv, int at);
bool set_column_width(listview& lv, int at, int width);
void send_item_notify(listview& lv, UINT code, int i, int sub, POINT at = POINT{0, 0});

// --- View geometry and scrolling (lv_view.cpp) ---
int item_height(const listview& lv);
int header_height(const listview& lv);
RECT client_rect(const listview& lv);
int rows_per_page(const listview& lv);  // full rows visible
int column_count(const listview& lv);
std::vector<int> column_order(const listview& lv);
std::vector<int> column_lefts(const listview& lv);  // by column index, content coordinates
int total_width(const listview& lv);
RECT item_rect(listview& lv, int i, int code);
RECT subitem_rect(listview& lv, int i, int sub, int code);
RECT state_rect(listview& lv, int i);  // the state image (check box) of an item
int hit_test(listview& lv, LVHITTESTINFO* info, bool subitems);
void layout(listview& lv);  // header, scroll bars
void scroll_to(listview& lv, int top, int x);
bool ensure_visible(listview& lv, int i, bool partial);
bool scroll_by(listview& lv, int dx, int dy);
void on_scroll(listview& lv, int bar, WPARAM wp);
void invalidate_item(listview& lv, int i);
// Invalidates what an item added at i moves: in report view its row and those below.
void invalidate_from(listview& lv, int i);
// Visible rows [first, last] (last may be first - 1 when none).
void visible_rows(const listview& lv, int* first, int* last);

// --- Painting (lv_paint.cpp) ---
void paint(listview& lv, HDC hdc, const RECT& update);
void erase(listview& lv, HDC hdc);

// --- Input (lv_input.cpp) ---
void on_button_down(listview& lv, UINT msg, WPARAM wp, LPARAM lp);
void on_button_up(listview& lv, UINT msg, WPARAM wp, LPARAM lp);
void on_key_down(listview& lv, WPARAM key, LPARAM lp);
void on_char(listview& lv, WPARAM ch);
void on_wheel(listview& lv, WPARAM wp);
void on_nc_button_down(listview& lv, WPARAM hit, LPARAM lp);
// Mouse moves and the release while a thumb is dragged; false when none is.
bool on_thumb_drag(listview& lv, UINT msg, LPARAM lp);
void toggle_check(listview& lv, int i);
void on_edit_timer(listview& lv);

// --- Extras (lv_extras.cpp): check images, tips, label editing ---
void set_ex_style(listview& lv, DWORD mask, DWORD style);
void relay_to_tips(listview& lv, UINT msg, WPARAM wp, LPARAM lp);
LRESULT on_tip_notify(listview& lv, NMHDR* hdr);
HWND edit_label(listview& lv, int i);
void end_label_edit(listview& lv, bool cancel);

}  // namespace hb::cc::lv
