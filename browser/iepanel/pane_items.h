// The side bar's panes and items as the bar fills them: the item tables,
// the walks to a pane or an item, and reading and writing an item's state.
#pragma once

#include <windows.h>

#include "interfaces/panebar.h"

class plugin_options_holder;

inline constexpr int pane_count = 3;
inline constexpr int ads_pane = 0, trash_pane = 1, ac_pane = 2;
// Item state bits.
inline constexpr int item_enabled = 1, item_checked = 2;

struct item_row {
  int command;
  int text, second_text;
  int image;
  bool check;
  int indent;
};
inline constexpr item_row ads_items[] = {
    {1007, 118, 134, 3, true, 0},   {1002, 114, 130, 0, false, 0}, {1031, 172, 173, 3, true, 11},
    {1003, 115, 131, 5, false, 0},  {1030, 174, 175, 3, true, 11}, {1004, 116, 132, 6, false, 0},
    {1006, 117, 133, 7, false, 0},
};
inline constexpr item_row ac_first_item = {1015, 143, 144, 3, true, 0};
inline constexpr item_row ac_last_items[] = {{1013, 125, 141, 9, false, 0},
                                             {1014, 126, 142, 10, false, 0}};

// The pane with this index (0 = first); 0 when there is none.
LPARAM pane_at(HWND side_bar, int pane_index);
// The item of a pane; 0 when there is none.
LPARAM item_at(HWND side_bar, int pane_index, int item_index);

// Adds one item, disabled and unchecked; the texts are string ids of module.
bool add_item(HWND side_bar, LPARAM pane, const item_row& row, HINSTANCE module);
// The Active Content pane's items after "Enable AC blocking": the visible
// options in their order, then the two links.
void add_option_items(HWND side_bar, LPARAM pane, const plugin_options_holder& options,
                      HINSTANCE module);

// The item's state bits; 0 for an item that does not exist.
int get_item_state(HWND side_bar, int pane_index, int item_index);
// Sets the checked bit, keeping the enabled one; false when there is no item.
bool set_item_checked(HWND side_bar, int pane_index, int item_index, bool checked);
