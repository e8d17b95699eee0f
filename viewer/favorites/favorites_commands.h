// The frame's favorites commands (Add to Favorites, Organize Favorites,
// Remove, Rename) and the favorites parts of the frame's routing and menus.
// Used by the frame's command executor: each command function answers the
// command's state (0 disabled, 1 enabled) and, when execute is nonzero and
// the command is enabled, carries the command out.
#pragma once

#include <commctrl.h>
#include <windows.h>

class main_frame;

namespace favorites_command {
constexpr int add_to = 32775;    // viewer_favorites_add_to
constexpr int organize = 32776;  // viewer_favorites_organize
constexpr int remove = 32793;    // viewer_favorites_delete
constexpr int rename = 32797;    // viewer_favorites_rename
// Menu ids: the greyed "(Empty)" item, then one id per favorite.
constexpr int empty_menu_id = 64535;
constexpr int first_menu_id = 64536;
constexpr int last_menu_id = 65535;
}  // namespace favorites_command

// 32775: enabled while a node's view is open with a label and a path.
int favorites_add_to(main_frame& frame, int execute);
// 32776: always enabled.
int favorites_organize(main_frame& frame, int execute);
// 32793: enabled while the favorites page is current and its caret is below the root.
int favorites_remove(main_frame& frame, int execute);
// 32797: enabled while the favorites page is current and its caret is a sub-folder.
int favorites_rename(main_frame& frame, int execute);

// Any of the four by id; -1 when id is none of them.
int favorites_command_state(main_frame& frame, int id, int execute);

// A menu id from 64535 to 65535: selects that favorite in the favorites tree
// (which opens its node). True when id is in that range.
bool favorites_route_menu_id(main_frame& frame, int id);

// Clears the Favorites popup's tail and refills it from the frame's model.
bool favorites_refill_menu(main_frame& frame, HMENU favorites_popup);

// The frame's favorites tree was selected: opens the linked console node.
bool favorites_open_selection(main_frame& frame, HTREEITEM item);

// A plug-in removed a node (notification 49): drops the favorites linking to its path.
bool favorites_node_removed(main_frame& frame, const char* path);

// Whether the favorites tree's label edit is open (read before translating keys).
bool favorites_is_editing(main_frame& frame);

// Saves the favorites with their expand states (the frame's state at exit).
bool favorites_save_state(main_frame& frame);
