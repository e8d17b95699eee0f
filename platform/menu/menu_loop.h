// The menu loop: one per thread at a time, modal, for the menu bar of a
// top-level window, its system menu or a pop-up menu tracked by
// TrackPopupMenu(Ex). It holds the mouse, takes the thread's key and mouse
// input itself, shows each open pop-up as a window of the "#32768" class,
// and tells the owner what happens (WM_ENTERMENULOOP ... WM_EXITMENULOOP).
#pragma once

#include <optional>
#include <vector>

#include "menu/menu_look.h"

namespace hb::menu {

// One open menu: the bar (level 0 of a bar's loop, no window of its own)
// or a pop-up.
struct menu_level {
  explicit menu_level(HMENU shown = nullptr) : menu(shown) {}
  HMENU menu = nullptr;
  HWND window = nullptr;  // the pop-up's window; null for the bar
  std::vector<menu_item> items;
  std::vector<RECT> rects;  // the items on the screen
  popup_layout layout;      // the pop-up's measures (client coordinates)
  int hot = -1;
};

enum class loop_kind { bar, system, popup };

struct menu_loop {
  HWND owner = nullptr;
  loop_kind kind = loop_kind::popup;
  UINT flags = 0;      // TPM_ flags of a tracked pop-up
  bool notify = true;  // false with TPM_NONOTIFY
  std::vector<menu_level> levels;
  bool done = false;
  UINT chosen = 0;  // the command chosen (0: none)
  // A press outside every menu that ended the loop, and its release when it
  // was already queued: handed on after the loop.
  std::optional<MSG> outside_press, outside_release;
  DWORD started_at = 0;  // the time of the message that started the loop
};

// The loop running on this thread (null: none).
menu_loop* active_loop();

// Runs a loop to its end; the loop's first level is set up by the caller.
// How it starts: the bar with a title highlighted (start_hot), or opened.
struct loop_start {
  int hot = -1;        // the bar title to highlight first
  bool open = false;   // open the highlighted bar title's pop-up
  bool mouse = false;  // started by the mouse: no item highlighted in the pop-up
  POINT at{0, 0};      // where a pop-up or the system menu opens
};
void run_loop(menu_loop& loop, const loop_start& start);

// Steps the keyboard and the mouse take (menu_keys.cpp, menu_mouse.cpp).
void select_item(menu_loop& loop, size_t level, int pos, bool mouse);
// Opens the pop-up of the highlighted item of a level; first_hot highlights
// its first item (as the keyboard opens it).
bool open_popup(menu_loop& loop, size_t level, bool first_hot);
// Closes every pop-up from this level down.
void close_from(menu_loop& loop, size_t level);
// Ends the loop, choosing command (0: none).
void finish(menu_loop& loop, UINT command);
bool is_bar_level(const menu_loop& loop, size_t level);
// The next item a key moves to from pos (step +1 or -1), wrapping.
int next_selectable(const std::vector<menu_item>& items, int pos, int step);

// Input the loop takes instead of dispatching: true when it was menu input.
bool loop_key(menu_loop& loop, const MSG& m);
bool loop_mouse(menu_loop& loop, const MSG& m);

// Pop-up windows (menu_popup_window.cpp).
void register_popup_class();
// Where a pop-up of a size goes on the screen: below a bar title, beside
// an item (submenus), or at a point with TrackPopupMenu's alignment flags;
// always within the screen.
POINT place_below(const RECT& title, SIZE size);
POINT place_beside(const RECT& item, SIZE size);
POINT place_at(POINT at, UINT flags, SIZE size);
// Makes and shows the window of a pop-up level at a place; its items'
// rectangles follow it.
void show_popup_window(menu_loop& loop, menu_level& level, POINT at);
void repaint_level(menu_loop& loop, size_t level);

// The system menu of a window (system_menu.cpp), brought up to its state.
HMENU prepared_system_menu(HWND hwnd);

// The owner's procedure told, unless the loop says nothing.
LRESULT tell(const menu_loop& loop, UINT msg, WPARAM wparam, LPARAM lparam);

}  // namespace hb::menu
