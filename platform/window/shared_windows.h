// The root's window table: one file in the runtime folder mapped by every
// process of the root. A window handle is (generation << 16) | slot, so
// handles are small, unique across the processes of the root and not
// reused soon. Each slot tells which process and thread own the window and
// keeps what other processes may read without asking the owner (class,
// text, parent, style, place, z-order of top-level windows and the
// display's window that shows them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/user.h"

namespace hb::win {

constexpr uint32_t kWindowSlots = 16384;
constexpr uint32_t kParentMessageOnly = 0xFFFFFFFDu;

struct window_record {
  uint32_t handle = 0;
  int32_t pid = 0;
  int32_t tid = 0;
  uint32_t parent = 0;  // 0 top-level, kParentMessageOnly for message-only windows
  uint32_t owner = 0;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  int32_t id = 0;
  int64_t zorder = 0;  // larger is nearer the top (top-level windows)
  uint32_t shown = 0;  // the display's window that shows it, as its presenter tells; 0 when none
  std::string class_name;
  std::string text;
};

// Allocates a handle for a new window of this process; 0 when full.
uint32_t shared_window_alloc(int32_t tid, const std::string& class_name);
void shared_window_free(uint32_t handle);
// Updates of the fields other processes read.
void shared_window_set_text(uint32_t handle, const std::string& text);
void shared_window_set_tree(uint32_t handle, uint32_t parent, uint32_t owner, int32_t id);
void shared_window_set_style(uint32_t handle, uint32_t style, uint32_t ex_style);
// The window's place as its owner has it: the window and client
// rectangles in its parent's client coordinates.
void shared_window_set_place(uint32_t handle, const RECT& rect, const RECT& client);
// The display's window that shows a top-level window (0: none).
void shared_window_set_shown(uint32_t handle, uint32_t shown);
// A live window's rectangle on the screen, from the places of it and its
// parents; false when the handle names none.
bool shared_window_screen_rect(uint32_t handle, RECT* out);
void shared_window_to_top(uint32_t handle);
void shared_window_to_bottom(uint32_t handle);
// A live window's record (dead owners are swept); false when none.
bool shared_window_get(uint32_t handle, window_record* out);
// The owner of a window as the table names it, without looking at whether
// that process still lives: for a caller that holds a connection to that
// owner already, which ends with it. False when no window has the handle.
bool shared_window_owner(uint32_t handle, int32_t* pid, int32_t* tid);
// Live top-level windows of every process, topmost first (message-only
// windows only when message_only is set, and then only those).
std::vector<window_record> shared_toplevel_windows(bool message_only = false);
// Live child windows of a window of any process, newest first, as the
// table records their parent.
std::vector<window_record> shared_child_windows(uint32_t parent);
// Frees every slot of this process (at exit).
void shared_window_free_all_of_process();

bool process_alive(int32_t pid);

}  // namespace hb::win
