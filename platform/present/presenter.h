// What passes between the layer and a presenter, a library of its own that
// shows the process's windows on a display (x11/ holds the X11 one). The
// layer loads it by name and calls its one entry with the services below;
// the presenter fills in the changes it wants to hear of. Both sides are
// built together from this tree, so the tables are plain C++.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

namespace hb::present {

// A part of a top-level window one window's surface shows as it is.
struct shown_piece {
  RECT area{};                     // in the top-level window's coordinates
  const uint32_t* bits = nullptr;  // the surface (rows of width * 4 bytes); null: compose the area
  int width = 0, height = 0;
  POINT from{};  // the area's top-left within the surface
};

// The layer's services to a presenter, beyond the platform's own calls.
struct layer_services {
  // Composes a top-level window with its children for an area within it
  // (window coordinates) into 32-bit pixels (0x..RRGGBB) rows of stride
  // bytes apart; false when the window is gone.
  bool (*compose)(HWND top, RECT area, uint32_t* pixels, size_t stride) = nullptr;
  // Splits an area of a top-level window (window coordinates) into the
  // pieces that its windows' own surfaces show as they are (the window's
  // and its visible children's); keep holds the surfaces while the
  // presenter uses them. False when the pieces would be too many.
  bool (*shown_pieces)(HWND top, const RECT& area, std::vector<shown_piece>* pieces,
                       std::vector<std::shared_ptr<const void>>* keep) = nullptr;
  // Runs work on the window's thread when it next looks at its queue.
  bool (*run_on_window_thread)(HWND hwnd, std::function<void()> work) = nullptr;
  // On the window's thread: the frame the display draws round a top-level
  // window, in place of the layer's own (the window rectangle keeps its
  // place; the client area takes what the frame leaves inside it).
  void (*set_frame)(HWND hwnd, const RECT& frame) = nullptr;
  // The frame set so far; false while the layer's own frame applies.
  bool (*frame)(HWND hwnd, RECT* frame) = nullptr;
  // On the window's thread: the display maximized the window or took it back.
  void (*set_maximized)(HWND hwnd, bool maximized) = nullptr;
  // The display's window that shows a top-level window of this process,
  // told to the other processes of the machine (0: none).
  void (*set_shown_window)(HWND hwnd, uint32_t shown) = nullptr;
  // That of any process's top-level window; 0 when none is told.
  uint32_t (*shown_window)(HWND hwnd) = nullptr;
  // Pop-ups of other processes that a top-level window of this process
  // owns, shown on a display: their handles and windows there, topmost first.
  std::vector<std::pair<HWND, uint32_t>> (*shown_owned_elsewhere)(HWND hwnd) = nullptr;
  // The screen and the part of it for windows.
  void (*set_screen)(int width, int height, const RECT& work_area) = nullptr;
  // Input, on the thread of the window the display gave it to.
  void (*key)(UINT vkey, UINT state_key, bool down, std::shared_ptr<const std::string> typed) = nullptr;
  void (*mouse_button)(UINT button, bool down, POINT screen, DWORD time) = nullptr;
  void (*mouse_move)(POINT screen) = nullptr;
  void (*wheel)(int delta, POINT screen) = nullptr;
};

// What the presenter hears of, each on the thread that made the change with
// no lock of the layer held; null entries are not told.
struct presenter_events {
  void (*window_changed)(HWND hwnd, const RECT& old_screen, bool was_shown, UINT swp_flags) = nullptr;
  void (*window_text_changed)(HWND hwnd) = nullptr;
  void (*window_activated)(HWND hwnd) = nullptr;
  void (*capture_changed)(HWND capture) = nullptr;
  void (*cursor_set)(HCURSOR cursor) = nullptr;
  // The window is going (before its handle is freed).
  void (*window_destroyed)(HWND hwnd) = nullptr;
  // A window's DC was released: the rectangles it could draw on.
  void (*window_drawn)(HWND hwnd, const RECT* rects, int count) = nullptr;
  // Memory for the surfaces of windows, shared with the display
  // so that their pixels travel without a copy: zeroed width x height
  // 32-bit pixels in rows of width * 4 bytes, or null for plain memory;
  // given back from any thread, also after stop.
  void* (*take_surface_memory)(int width, int height) = nullptr;
  void (*give_back_surface_memory)(void* bits) = nullptr;
  // The calling thread is about to wait for messages: what it drew goes
  // to the display now, with the rest of its paint cycle.
  void (*thread_idle)() = nullptr;
  // Waits for the display and hands on its events (HbPresentSync).
  int (*sync)() = nullptr;
  // Takes the windows off the display and lets it go.
  void (*stop)() = nullptr;
};

// The presenter's one entry, looked up by name: opens the display, shows
// the windows already visible and fills in events. False with a reason
// (one line) when it cannot present.
using open_fn = bool (*)(const layer_services* services, const char* display, presenter_events* events,
                         std::string* why);
inline constexpr char kOpenEntry[] = "hb_presenter_open";

}  // namespace hb::present
