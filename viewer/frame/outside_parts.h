// What the frame calls in the parts built beside it: the About and
// Customize View dialogs (commands 104 and 32785) and the favorites tree's
// folders (its context menus).
#pragma once

#include <commctrl.h>
#include <windows.h>

class main_frame;

// The About box, owned by the frame window.
void show_about_dialog(main_frame& frame);
// "Customize View" with the five layout booleans: tree pane, menu bar,
// toolbar, description bar, status bar. The dialog applies changes itself.
void show_customize_view_dialog(main_frame& frame);
// Whether an item of the favorites tree is a folder (a favorite without a link).
bool favorites_item_is_folder(main_frame& frame, HTREEITEM item);
