// The tree view control ("SysTreeView32"): its state and the functions of
// its parts (model, view geometry, painting, input, label editing), each in
// its own file. The tree proc, the custom-draw users and the tests reach it
// only through messages.
#pragma once

#include <string>
#include <vector>

#include "commctrl/common.h"
#include "commctrl/scroll_bar_press.h"
#include "commctrl/tree_nodes.h"
#include "win/treeview.h"

namespace hb::cc::tv {

struct treeview {
  HWND hwnd = nullptr;
  // Every item; a handle not found here is no item of this tree.
  node_store items;
  node* first_root = nullptr;
  node* last_root = nullptr;
  node* caret = nullptr;
  // The visible rows (items whose ancestors are all expanded), rebuilt
  // when something changed them and they are needed.
  std::vector<node*> rows;
  bool rows_stale = true;
  // The widest visible row in pixels (for the horizontal bar), with the rows.
  int content_width = 0;
  // Scroll bars wait for the next paint or question after a change, so a
  // run of inserts does not redo them for each item.
  bool layout_pending = true;
  bool in_layout = false;
  node* top = nullptr;  // the first visible row shown
  int scroll_x = 0;
  HIMAGELIST images = nullptr;
  // State images: index n of TVIS_STATEIMAGEMASK draws image n - 1 (0 none).
  // TVS_CHECKBOXES makes the control's own two boxes, freed with it.
  HIMAGELIST state_images = nullptr;
  HIMAGELIST own_checks = nullptr;
  HFONT font = nullptr;
  int line_height = 0;  // row height, measured when the font or images change
  COLORREF bk_color = CLR_NONE;  // CLR_NONE (-1): the window colour
  bool redraw = true;
  // Mouse.
  bool right_down = false;
  node* right_item = nullptr;
  POINT right_point{0, 0};
  node* click_item = nullptr;  // the caret's label clicked once, for a slow second click
  // Dragging a scroll bar's thumb: the bar (-1 when not) and the press.
  int thumb_bar = -1;
  bar_press thumb;
  // Label editing.
  HWND edit = nullptr;
  node* edit_item = nullptr;
  bool edit_ending = false;
  // Tips of TVS_INFOTIP.
  HWND tips = nullptr;
  node* tip_item = nullptr;
  std::string tip_text;
};

treeview* get(HWND hwnd);
DWORD style(const treeview& tv);

// The item a handle names, or null when it names none (TVI_ROOT included).
node* find(const treeview& tv, HTREEITEM h);
inline HTREEITEM handle(const node* n) { return reinterpret_cast<HTREEITEM>(const_cast<node*>(n)); }

// --- Model (tree_model.cpp) ---
node* insert_item(treeview& tv, const TVINSERTSTRUCTA* in);
// Deletes an item with its descendants; TVI_ROOT or null deletes every item.
bool delete_item(treeview& tv, HTREEITEM h);
bool get_item(treeview& tv, TVITEMA* io);
bool set_item(treeview& tv, const TVITEMA* in);
node* next_item(treeview& tv, node* from, UINT code);
// Sorts one item's children (the top-level items for null) by their text.
bool sort_children(treeview& tv, node* parent);
// Expands, collapses or toggles an item; tells the parent when it changed.
bool expand(treeview& tv, node* n, UINT code, bool notify);
// Moves the caret; the parent hears TVN_SELCHANGEDA with how it came about.
bool select(treeview& tv, node* n, UINT action);
bool is_expanded(const node* n);
// Whether the item shows a button: it has children, or says it has.
bool has_children(const node* n);
// The neighbours of an item in the order the rows show them (null at the ends).
node* row_after(node* n);
node* row_before(node* n);
// Whether every ancestor is expanded, so that the item has a row.
bool is_visible(const node* n);

// --- View geometry and scrolling (tree_view.cpp) ---
RECT client_rect(const treeview& tv);
int item_height(treeview& tv);
int indent();
// The visible rows, rebuilt when stale.
const std::vector<node*>& visible_rows(treeview& tv);
int top_row(treeview& tv);
int rows_per_page(treeview& tv);  // full rows that fit
// The parts of an item's row, in client coordinates.
struct row_parts {
  RECT row{};     // the whole row
  int line_x = 0; // the middle of the column of its button and lines
  RECT state{};   // empty without state images
  RECT image{};   // empty without images
  RECT text{};    // the label, with its margins
};
row_parts parts_of(treeview& tv, node* n);
// TVM_GETITEMRECT: false when the item has no row.
bool item_rect(treeview& tv, node* n, bool text_only, RECT* out);
node* hit_test(treeview& tv, TVHITTESTINFO* info);
// Scroll bars and the place of the rows after a change.
void layout(treeview& tv);
void layout_if_pending(treeview& tv);
void changed(treeview& tv);  // the rows or their widths changed
void scroll_to(treeview& tv, int top_row, int x);
bool ensure_visible(treeview& tv, node* n);
void on_scroll(treeview& tv, int bar, WPARAM wp);
void invalidate_item(treeview& tv, node* n);
int text_width(treeview& tv, node* n);

// The image of an item's state image index in the state list, or -1 when
// it has none or the index lies beyond the list.
int state_image_of(const treeview& tv, const node* n);
// TVS_CHECKBOXES: the control's own boxes while the style is on.
void update_check_boxes(treeview& tv);

// --- Painting (tree_paint.cpp) ---
void paint(treeview& tv, HDC hdc, const RECT& update);

// --- Input (tree_input.cpp) ---
void on_button_down(treeview& tv, UINT msg, WPARAM wp, LPARAM lp);
void on_button_up(treeview& tv, UINT msg, WPARAM wp, LPARAM lp);
void on_key_down(treeview& tv, WPARAM key, LPARAM lp);
// Flips a check box between its states 1 and 2.
void toggle_check(treeview& tv, node* n);
void on_wheel(treeview& tv, WPARAM wp);
void on_nc_button_down(treeview& tv, WPARAM hit, LPARAM lp);
// Mouse moves and the release while a thumb is dragged; false when none is.
bool on_thumb_drag(treeview& tv, UINT msg, LPARAM lp);
void on_edit_timer(treeview& tv);
void cancel_slow_click(treeview& tv);

// --- Label editing and tips (tree_edit.cpp) ---
HWND edit_label(treeview& tv, node* n);
// Ends the edit: cancelled, or committed when the parent accepts the text.
bool end_label_edit(treeview& tv, bool cancel);
void relay_to_tips(treeview& tv, UINT msg, WPARAM wp, LPARAM lp);
LRESULT on_tip_notify(treeview& tv, NMHDR* hdr);
void update_tips(treeview& tv);

}  // namespace hb::cc::tv

namespace hb::cc {

// The window procedure of the class, registered at the platform attach.
LRESULT CALLBACK treeview_proc(HWND, UINT, WPARAM, LPARAM);

}  // namespace hb::cc
