// The X11 presenter's own state and the steps its files share: one
// connection to the display, an X window for each shown top-level window of
// the process (frames, dialogs, pop-ups), the images last pushed to them and
// the thread that reads the display's events. Used only inside the
// presenter library.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef HB_PRESENT_SHM
#include <X11/extensions/XShm.h>
#endif

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "present/presenter.h"

namespace hb::present::x11 {

// What the display was last given of a window's content: its pixels, in
// memory shared with the server when it offers that.
struct pushed_image {
  XImage* image = nullptr;
#ifdef HB_PRESENT_SHM
  XShmSegmentInfo shm{};
#endif
  bool shared = false;
  int width = 0, height = 0;
  bool stale = true;  // not composed since it was made
};

// A place asked of the display: the X window's place and size. At a
// corner, the window manager puts its frame's outer corner there (north-west
// gravity); else the window itself goes there.
struct asked_place {
  RECT rect{};
  bool corner = false;
};

// A top-level window of the layer shown as an X window.
struct shown_window {
  HWND hwnd = nullptr;
  Window xid = 0;
  bool popup = false;           // override-redirect: menus, drop-downs, tool tips
  bool fixed_size = false;      // no sizing border: the window manager keeps its size
  RECT place{};                 // the content on the screen, as last asked or told
  std::deque<asked_place> asked;  // places asked for that the display has not told back yet
  int gravity = StaticGravity;  // the win_gravity its size hints give
  bool want_mapped = false;     // asked to show
  bool viewable = false;        // shown, as the display told
  bool iconic = false;          // minimized, asked or told
  bool maximized = false;       // as asked or told
  bool framed = false;          // the display's frame is in the layer's window rectangle
  RECT frame{};                 // the display's frame extents (left, top, right, bottom)
  bool extents_told = false;    // the window manager tells the frame (_NET_FRAME_EXTENTS)
  Window parent = 0;            // where the display put it (a frame of the window manager)
  Window transient_for = 0;
  Cursor cursor = 0;            // the cursor defined on it
  std::mutex paint;             // guards image
  pushed_image image;
};
using shown_ptr = std::shared_ptr<shown_window>;

// A window's surface in memory shared with the display: the layer draws
// there and the presenter puts from there, with no copy.
struct shared_surface {
  XImage* image = nullptr;  // over the whole surface
#ifdef HB_PRESENT_SHM
  XShmSegmentInfo shm{};
#endif
  bool attached = false;  // the display of this session holds the segment
};

struct atoms {
  Atom wm_protocols, wm_delete_window;
  Atom net_wm_name, utf8_string, net_wm_pid, net_frame_extents, net_wm_state, net_wm_state_maximized_vert,
      net_wm_state_maximized_horz, net_active_window, net_workarea, net_wm_icon;
  Atom hb_window;  // the layer's window handle, for tests and people looking at the display
};

struct presenter {
  const layer_services* layer = nullptr;
  // The connection for windows, input and everything the reader hears of.
  Display* display = nullptr;
  // A connection of its own for pixels: the puts and their surfaces'
  // segments. No event comes on it and no thread listens to it, so a wait
  // for the display to have done the puts is one round trip that nothing
  // else reads the answer of.
  Display* pixels = nullptr;
  int screen = 0;
  Window root = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;  // on pixels
  std::atomic<bool> shm{false};  // the server takes images in shared memory
  std::atomic<bool> segments_reach{false};  // it took a segment of ours: it can reach them
  // The request the window connection would number next after its last
  // round trip: while it sent nothing since, a sync needs none on it.
  std::atomic<unsigned long> window_requests_synced{0};
  // Puts wait on the pixels' connection to leave together (put_batches.cpp);
  // the timer ends their wait at the latest. Set and cleared under puts_m.
  std::mutex puts_m;
  std::atomic<bool> puts_waiting{false};
  int put_timer = -1;
  bool put_timer_set = false;  // it runs and has not yet woken the reader
  XIM input_method = nullptr;
  atoms atom{};

  // Guards the maps, the shown windows' fields (but their images) and the
  // fields below. Held for X calls; never while calling the layer.
  std::mutex m;
  std::map<HWND, shown_ptr> by_hwnd;
  std::map<Window, shown_ptr> by_xid;
  std::map<HCURSOR, Cursor> cursors;
  bool window_manager = false;  // a window manager takes the root's windows, as last looked
  Window focus = 0;             // our window with the display's focus
  Window pending_focus = 0;     // to focus once it shows
  unsigned long focus_serial = 0;  // our request that last moved the focus
  Window pointer_in = 0;        // our window under the pointer
  HCURSOR cursor_now = nullptr;  // the cursor last set, for the window the pointer enters
  Window pending_grab = 0;      // to grab once it shows
  bool pointer_grabbed = false, keyboard_grabbed = false;
  std::map<Window, XIC> input_contexts;

  // The surfaces shared with the display, by their first pixel. Held for
  // X calls, never while calling the layer; taken after m when both are.
  std::mutex surfaces_m;
  std::map<const void*, shared_surface> surfaces;
  bool surfaces_open = false;  // the display takes new segments (surfaces_m)

  // The reader thread and the waits for it.
  std::thread reader;
  int wake[2] = {-1, -1};
  std::atomic<bool> running{false};
  std::mutex sync_m;
  std::condition_variable sync_cv;
  uint64_t sync_asked = 0, sync_done = 0;
  int handed = 0;  // events handed on since the last sync (sync_m)
  bool reader_handling = false;  // the reader has taken events from the queue and not handed them all on (sync_m)
};

inline bool same_rect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The presenter of this process (made once, never freed).
presenter& the_presenter();

// Wakes the reader: events may wait in the connection's queue.
void wake_reader();
// After a call on the window connection that waits for the display's
// answer, from a thread other than the reader (lock not held): the events
// that came before the answer were read with it, into the connection's
// queue, where the reader waiting on the connection does not hear of them.
// Wakes it when any wait there.
void wake_reader_for_read_events();
// Tells the layer the screen's size and work area (not under the lock).
void take_screen_size(presenter& p);

// placement.cpp: where a shown window goes, with a window manager and
// without one, and the frame the manager draws round it.
// Looks whether a window manager runs (lock held; a round trip).
bool look_for_window_manager(presenter& p);
// Gives the window's size hints with its gravity and fixed size (lock held).
void set_size_hints(presenter& p, const shown_window& w);
// What to ask of the display for content that the layer's window rectangle
// outer holds (lock held).
asked_place place_request(const presenter& p, const shown_window& w, const RECT& content, const RECT& outer);
// The content a place asked should show at, with the frame known now (lock held).
RECT asked_content(const presenter& p, const shown_window& w, const asked_place& asked);
// The reader heard that the window manager took the window into a frame of
// its own, or gave it back to the root (no lock held).
void reparented(presenter& p, const shown_ptr& w, Window parent);
// The reader heard of a move within that frame: a frame the manager does
// not tell is measured again (no lock held).
void moved_in_frame(presenter& p, const shown_ptr& w);
// The window manager told the frame (no lock held).
void frame_told(presenter& p, const shown_ptr& w, const RECT& frame);

// windows.cpp: the changes the layer reports.
void window_changed(HWND hwnd, const RECT& old_screen, bool was_shown, UINT swp_flags);
void window_text_changed(HWND hwnd);
void window_activated(HWND hwnd);
void window_destroyed(HWND hwnd);
// The content of a top-level window on the screen: its window rectangle
// less the display's frame (popups: all of it).
RECT content_place(HWND hwnd, bool popup);
// The window shown for a layer window, or for an X window (null when none).
shown_ptr shown_of(HWND hwnd);
shown_ptr shown_of_xid(Window xid);
// Whether a layer window is a pop-up, shown without the display's frame.
bool is_popup(DWORD style);
// Gives a shown window the display's focus (lock held).
void focus_window(presenter& p, shown_window& w);

// icons.cpp: the window's icons as _NET_WM_ICON holds them (none: empty);
// read with no lock held.
std::vector<unsigned long> window_icons(HWND hwnd);

// push.cpp: images.
void window_drawn(HWND hwnd, const RECT* rects, int count);
// Puts an exposed area of a window's content again (from the last image).
void expose(const shown_ptr& w, const RECT& area);
// Pushes an area of a top-level window's content (content coordinates).
void push_area(const shown_ptr& w, RECT area);
void free_image(pushed_image& image);

// shared_surfaces.cpp: surfaces in memory shared with the display.
void* take_surface_memory(int width, int height);
void give_back_surface_memory(void* bits);
// Attaches a fresh segment of bytes to the display, checked at once; false
// when the display cannot reach it (then nothing is left over).
#ifdef HB_PRESENT_SHM
bool attach_segment(presenter& p, XShmSegmentInfo& shm, size_t bytes);
#endif
// Puts the pieces of an area of a window's content (content coordinates)
// that its windows' surfaces show straight from them, where those lie in
// shared memory; to_compose gets the rest, for composing. False when
// nothing was put (compose it all). ox, oy: the content's top-left within
// the window.
bool put_shown_pieces(presenter& p, HWND top, Window xid, const RECT& area, int ox, int oy,
                      std::vector<RECT>* to_compose);
// The display is going: the segments are no longer its own.
void detach_surfaces(presenter& p);

// cursors.cpp: the pointer.
void cursor_set(HCURSOR cursor);
void capture_changed(HWND capture);
// The pointer came into a shown window: it takes the cursor set last.
void pointer_entered(const shown_ptr& w);
// The display's focus and grabs a window waits for, now that it shows.
void window_now_viewable(const shown_ptr& w);
void forget_cursors();

// put_batches.cpp: when the puts leave.
bool open_put_timer(presenter& p);
void close_put_timer(presenter& p);
// The puts made so far wait to leave with the rest of their paint cycle.
void send_puts(presenter& p);
// Takes the waiting puts on: true when there were any (send them then).
bool take_waiting_puts(presenter& p);
// Sends the waiting puts now.
void flush_puts(presenter& p);
// The reader saw the timer: puts waited long enough.
void put_timer_fired(presenter& p);
// A thread of the layer is about to wait for messages: what it put leaves.
void thread_idle();

// events.cpp: the reader thread and HbPresentSync.
void start_reader();
void stop_reader();
int sync();

// keys.cpp: the key a keysym stands for (0: none) and the key state it changes.
struct key_code {
  UINT vkey = 0;
  UINT state_key = 0;
};
key_code key_of_keysym(KeySym sym);
// The text a key event types (UTF-8), through the input context when there is one.
std::string typed_text(XKeyEvent& event, XIC context);

}  // namespace hb::present::x11
