// The window manager's side of presenting, showing the process's windows
// on a real display: the changes it reports to a presenter while one is
// installed, and the few services a presenter needs of it beyond the
// platform's own calls. The present part installs the reports when a
// presenter starts; without one every report is skipped and the windows
// stay headless. Reports come on the thread that made the change, with no
// lock of the layer held.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "win/user.h"

namespace hb::win {

struct present_events {
  // SetWindowPos changed a window (moved, sized, shown, hidden, restacked or
  // reframed): where it was on the screen and whether it showed before.
  void (*window_changed)(HWND hwnd, const RECT& old_screen, bool was_shown, UINT swp_flags) = nullptr;
  // The default procedure took a new window text.
  void (*window_text_changed)(HWND hwnd) = nullptr;
  // The calling thread's active window changed (null: none).
  void (*window_activated)(HWND hwnd) = nullptr;
  // The calling thread's mouse capture changed (null: released).
  void (*capture_changed)(HWND capture) = nullptr;
  // SetCursor chose another cursor (null hides it).
  void (*cursor_set)(HCURSOR cursor) = nullptr;
  // The calling thread is about to block in GetMessage or WaitMessage.
  void (*thread_idle)() = nullptr;
};

// Installs the reports (null: nothing is presented any more). The table
// must live as long as the process.
void install_present_events(const present_events* events);
// Whether a presenter shows the windows: message boxes, modal dialogs and
// menu loops then wait for the person instead of answering headless.
bool presenting();

// Told once, on the showing thread, when a top-level window of the process
// first shows while nothing presents it: the present part says so to the
// person. Null: nobody is told.
void set_headless_show_listener(void (*listener)(HWND hwnd));

// The reports, each skipped while nothing is presented.
void report_window_changed(HWND hwnd, const RECT& old_screen, bool was_shown, UINT swp_flags);
void report_window_text_changed(HWND hwnd);
void report_window_activated(HWND hwnd);
void report_capture_changed(HWND capture);
void report_cursor_set(HCURSOR cursor);
void report_thread_idle();

// Runs work on the thread of a window of this process when that thread
// next looks at its queue, where a message sent to the window would run
// (no reply is awaited; a thread waiting for messages wakes); at once on
// that thread itself. False when the window is gone.
bool run_on_window_thread(HWND hwnd, std::function<void()> work);

// The frame a display draws round a top-level window (its frame extents),
// standing for the layer's own frame and caption: the window rectangle
// keeps its place and size, and the client area and the menu bar take what
// the frame leaves inside it. On the window's thread.
void set_presented_frame(HWND hwnd, const RECT& frame);
// The presented frame of a window; false while the layer's own applies.
bool presented_frame(HWND hwnd, RECT* frame);
// The display maximized a window or took that back: the style and the place
// to restore to follow; the size comes with the display's own move. On the
// window's thread.
void set_presented_maximized(HWND hwnd, bool maximized);
// The display's window that shows a top-level window of this process,
// told to the root's window table (0: none), so that a pop-up of another
// process owned by it can name it its owner on the display.
void set_shown_window(HWND hwnd, uint32_t shown);
// That of any process's window; 0 when none is told.
uint32_t shown_window(HWND hwnd);
// The pop-ups of other processes that a top-level window of this process
// owns and that show on a display: their handles and the display's windows
// showing them, topmost first.
std::vector<std::pair<HWND, uint32_t>> shown_owned_elsewhere(HWND hwnd);
// The part of the screen for windows (SPI_GETWORKAREA), within the screen;
// HbSetScreenSize makes it the whole screen again.
void set_work_area(const RECT& area);

// Input from a display, through the input driver's path (capture, hit
// test, activation, disabled windows), on the thread of the window the
// display gave it to. A key comes with the key state it changes (the left
// or right modifier) and the text it typed there (null: the machine's
// layout answers). A press within the double-click time and distance of
// the last one, by the display's clock, is a double click.
void present_key(UINT vkey, UINT state_key, bool down, std::shared_ptr<const std::string> typed);
void present_mouse_button(UINT button, bool down, POINT screen, DWORD time);
void present_mouse_move(POINT screen);
void present_wheel(int delta, POINT screen);

}  // namespace hb::win
