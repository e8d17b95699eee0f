// The window manager's own state: classes, windows and per-thread message
// queues of this process. One lock (user_lock) guards the window tree and
// the class table; a queue's own mutex guards its contents. Order: the user
// lock may be held when a queue's mutex is taken, never the reverse. No lock
// is held while a window procedure runs.
#pragma once

#include <pthread.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "core/last_error.h"
#include "win/user.h"

namespace hb::win {

std::recursive_mutex& user_lock();

// The desktop: slot 0 of the shared window table, never allocated.
constexpr uint32_t kDesktopHandle = 0x00010000u;
HWND desktop_window();
// Holds the user lock for its life. Where asserts are on it counts this
// thread's holds, so that the window table's mutators can assert the lock.
#ifndef NDEBUG
void count_user_lock(int delta);
bool user_lock_held();
#else
inline void count_user_lock(int) {}
#endif
class user_guard {
 public:
  explicit user_guard(std::recursive_mutex& m) : hold_(m) { count_user_lock(+1); }
  ~user_guard() { count_user_lock(-1); }
  user_guard(const user_guard&) = delete;
  user_guard& operator=(const user_guard&) = delete;

 private:
  std::lock_guard<std::recursive_mutex> hold_;
};

int32_t this_tid();
int32_t this_pid();
uint64_t real_ms();  // monotonic, for time-outs that ignore the virtual clock
// The same clock to a tick of the kernel's: cheaper to read, for marks
// that are compared in seconds (a queue last looked at, an idle inbox).
uint64_t coarse_ms();

struct wnd_class {
  std::string name;  // as registered
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int cls_extra = 0;
  int wnd_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON icon_small = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCSTR menu_name = nullptr;  // resource id or a copy in menu_name_text
  std::string menu_name_text;
  std::vector<uint8_t> extra;
  int windows = 0;
};

struct scroll_bar {
  int min = 0, max = 0, page = 0, pos = 0, track = 0;
  UINT disabled_arrows = 0;
};

struct message_queue;

// How a thread's spins before sleeping fared lately: after one that found
// nothing, the next waits sleep at once, more of them the more often spins
// failed in a row (a busy machine, or a peer that takes long).
struct spin_record {
  uint32_t skip = 0;     // waits left that sleep without spinning
  uint32_t backoff = 0;  // waits skipped after the last failure
};

struct window {
  uint32_t handle = 0;
  HWND hwnd() const { return HbU32ToHwnd(handle); }
  std::shared_ptr<wnd_class> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0, ex_style = 0;
  std::string text;
  LONG_PTR id = 0;  // control id of a child; the menu of a top-level window
  LONG_PTR user_data = 0;
  HINSTANCE instance = nullptr;
  HWND parent = nullptr;  // null for top-level windows
  bool message_only = false;
  HWND owner = nullptr;
  std::vector<HWND> children;  // z-order, topmost first
  RECT rect{};                 // window rectangle in the parent's client coordinates
  RECT client{};               // client rectangle in the same coordinates
  std::vector<uint8_t> extra;
  std::map<std::string, HANDLE> props;
  int32_t tid = 0;
  std::shared_ptr<message_queue> queue;
  RECT update{};  // client coordinates; valid when has_update
  bool has_update = false;
  bool erase_pending = false;
  bool internal_paint = false;
  scroll_bar hbar, vbar;
  // destroying: the window or an ancestor is on its way out; destroy_sent:
  // its own WM_DESTROY has begun. A child whose parent is being destroyed
  // can still be destroyed at once from the parent's WM_DESTROY.
  bool destroying = false;
  bool destroy_sent = false;
  bool destroyed = false;
  RECT normal_rect{};  // the place to restore to from minimized or maximized
  // Kept by SetWindowPlacement: where a minimized window sits (when set),
  // the maximized position it reports, and a minimized window's next
  // restore that maximizes it.
  bool has_min_position = false;
  POINT min_position{-1, -1};
  POINT max_position{-1, -1};
  bool restore_to_maximized = false;
  // While presented on a display that frames the window itself, that frame
  // stands for the layer's own frame and caption (present_hooks.h).
  bool has_presented_frame = false;
  RECT presented_frame{};
  HICON icon_big = nullptr, icon_small = nullptr;  // WM_SETICON
};
using window_ptr = std::shared_ptr<window>;

// Lookup of this process's windows (user lock held or not: it locks).
window_ptr find_window(HWND hwnd);
// With the user lock held.
window_ptr find_window_locked(HWND hwnd);
// The same without taking a reference: valid while the user lock is held.
window* window_of_locked(HWND hwnd);
void add_window_locked(const window_ptr& w);
void remove_window_locked(uint32_t handle);
std::vector<window_ptr> all_windows_locked();
// Top-level windows of this process in z-order (topmost first).
std::vector<HWND>& toplevel_order_locked();

// Screen position of a window's client origin and window origin.
POINT client_origin_locked(const window& w);
POINT window_origin_locked(const window& w);
RECT screen_window_rect_locked(const window& w);
RECT screen_client_rect_locked(const window& w);
bool visible_locked(const window& w);  // it and all its ancestors
HWND toplevel_of_locked(HWND hwnd);

// Classes.
std::shared_ptr<wnd_class> find_class_locked(LPCSTR name, HINSTANCE instance);

// Calls a window's procedure; sent messages (posted false) pass the
// thread's WH_CALLWNDPROC hooks first.
LRESULT call_window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, bool posted,
                         bool from_this_thread = false);

// Non-client model: classic metrics.
constexpr int kBorder = 1, kEdge = 2, kFixedFrame = 3, kSizeFrame = 4;
constexpr int kCaption = 19, kSmallCaption = 15, kScrollBar = 16, kMenuBar = 19;
// Internal WINDOWPOS flags: the client area kept its size / its place.
constexpr UINT kSwpNoClientSize = 0x0800, kSwpNoClientMove = 0x1000;
RECT nonclient_insets(DWORD style, DWORD ex_style, bool menu);
// The insets of a window as it stands: the presented frame in place of the
// frame and caption while it has one.
RECT window_insets_locked(const window& w, bool menu);
// Whether a window shows a menu bar (a top-level window with a menu).
bool has_menu_bar(const window& w);
// Sends WM_NCCALCSIZE for a window rectangle (parent coordinates) and
// returns the client rectangle it yields.
RECT calc_client(HWND hwnd, const RECT& window_rect, bool with_params, const RECT* old_window,
                 const RECT* old_client);
// Input as its thread takes it from the queue: whether Alt went down and
// up with nothing between, which enters the menu bar (defproc.cpp).
void note_menu_key(const MSG& input);
// Activation and focus (focus.cpp).
void activate_window(HWND hwnd, bool by_click);
void window_going_away(HWND hwnd);  // fix focus, activation, capture
// The window that asked for WM_MOUSELEAVE (TrackMouseEvent).
HWND tracked_leave_window();
void clear_tracked_leave();

// Notifications to other parts.
void notify_window_destroyed(HWND hwnd);

// A message sent to a window of another thread (or process), waiting for
// its result in the sender's queue.
struct sent_message {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  bool notify_only = false;  // SendNotifyMessage: no reply awaited
  // The process that sent it, as this process knows it: its own for a
  // thread of its own, the kernel's word on the socket's peer for another.
  int32_t sender_pid = 0;
  std::shared_ptr<message_queue> sender;  // in-process sender, woken on reply
  // A sender of another process: its link, or the connection the message
  // came on, where the answer goes (ipc_answer).
  std::shared_ptr<void> reply_link, reply_conn;
  uint64_t reply_seq = 0;
  // Set under the sender queue's mutex, read without it by a spinning sender.
  std::atomic<bool> done{false};
  // Whether the hand-over had to wake the other thread: the receiver's on
  // delivery (read by the sender), the sender's on the answer (read by the
  // receiver). Spins then last long enough for a wake-up.
  bool receiver_woken = false;
  bool sender_woken = false;
  bool failed = false;      // receiver gone
  LRESULT result = 0;
  DWORD error = 0;          // why it failed
  bool replied = false;     // ReplyMessage was called
  // Work for the receiving thread instead of a message (run_on_window_thread).
  std::function<void()> task;
};
using sent_ptr = std::shared_ptr<sent_message>;

using key_snapshot = std::array<uint8_t, 256>;  // GetKeyboardState form

struct queued_message {
  MSG msg{};
  int hit_test = HTCLIENT;  // for mouse input
  bool input = false;
  // Input carries the key state of its moment: the thread that retrieves
  // it sees that state in GetKeyState.
  std::shared_ptr<const key_snapshot> keys;
  // Key input from a display carries the text the key types there, which
  // TranslateMessage gives as characters instead of the machine's layout.
  std::shared_ptr<const std::string> typed;
  // Key input goes to the thread's focus when it is retrieved, as a
  // person's keys do: a key may move the focus before the next one comes.
  bool to_focus = false;
};

struct timer_entry {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  uint64_t due = 0;
  TIMERPROC fn = nullptr;
};

// A queue's lock: held for a few instructions at a time by the owning
// thread and by those that send or post to it, so a thread that finds it
// taken spins a moment (an adaptive mutex) instead of sleeping at once.
class queue_mutex {
 public:
  queue_mutex();
  ~queue_mutex() { pthread_mutex_destroy(&m_); }
  queue_mutex(const queue_mutex&) = delete;
  queue_mutex& operator=(const queue_mutex&) = delete;
  void lock() { pthread_mutex_lock(&m_); }
  bool try_lock() { return pthread_mutex_trylock(&m_) == 0; }
  void unlock() { pthread_mutex_unlock(&m_); }

 private:
  pthread_mutex_t m_;
};

// A thread's message queue.
struct queue_endpoint;  // the thread's inbox for other processes (ipc_parts.h)

struct message_queue {
  message_queue();
  ~message_queue();
  message_queue(const message_queue&) = delete;
  message_queue& operator=(const message_queue&) = delete;

  int32_t tid = 0;
  queue_mutex m;
  // The owning thread sleeps on its endpoint's inbox when it has one (it
  // talks with other processes), else on wake_word (a futex); a change
  // wakes it only while it is asleep (sleeping says how, set under m).
  enum sleep_kind : uint8_t { kAwake, kSleepInbox, kSleepFutex };
  std::atomic<uint32_t> wake_word{0};
  std::atomic<uint8_t> sleeping{kAwake};
  // How this thread's short waits before sleeping fared, for answers to its
  // sends and for the next send to it (owning thread only).
  spin_record sender_spins, receiver_spins;
  std::shared_ptr<queue_endpoint> endpoint;  // set at creation
  std::deque<queued_message> posted;
  std::deque<sent_ptr> incoming;  // sent messages waiting to be handled
  std::vector<timer_entry> timers;
  bool quit = false;
  int quit_code = 0;
  std::atomic<bool> alive{true};
  // State of the thread (touched only by the owning thread or under m).
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  DWORD last_time = 0;
  DWORD last_pos = 0;
  std::vector<sent_ptr> handling;  // sent messages being handled (nesting)
  std::atomic<uint64_t> last_check_ms{0};     // real time of the last queue check
  std::atomic<uint64_t> last_check_clock{0};  // the layer's clock then (virtual while a test drives it)
  std::atomic<int> waiting{0};             // >0 while waiting for input
  std::function<void()> extra_wake;        // MsgWaitForMultipleObjects hook
  std::vector<HWND> windows;               // windows of the thread, creation order (user lock)
  UINT_PTR next_timer_id = 1;
  // Moves on every change that may end a wait (under m); read without m by
  // a thread spinning before it sleeps.
  std::atomic<uint64_t> generation{0};
  // The thread answered a message another thread of this process waits
  // for: another is likely to follow at once (owning thread only).
  bool expect_send = false;
  // The same for a message of another process, whose next one comes to
  // the thread's inbox.
  bool expect_remote_send = false;
  // Either sender slept and had to be woken for the answer.
  bool expect_send_woken = false;
  std::atomic<bool> has_extra_wake{false};

  void signal();  // with m not held: bumps the generation and wakes waiters
  // After a change made under m (generation bumped): wakes the owning
  // thread if it sleeps; true when it did. Call with m not held.
  bool wake_sleeper();
};
using queue_ptr = std::shared_ptr<message_queue>;

// The calling thread's queue, created on demand.
const queue_ptr& current_queue();
// Posts a quit (PostQuitMessage's) into the queue of every thread of this
// process that has one, as when the program is told to end.
void quit_every_queue(int exit_code);
// The queue of a thread of this process, or null.
queue_ptr queue_of_thread(int32_t tid);

// Posting into a queue of this process; false when the queue is full.
bool post_to_queue(const queue_ptr& q, const queued_message& qm);
// Hands a sent message to a queue of this process; false when the thread is gone.
bool deliver_sent(const queue_ptr& q, const sent_ptr& sm);
// Handles one incoming sent message on the calling thread (queue mutex not held).
void handle_sent(const queue_ptr& q, const sent_ptr& sm);
// Handles every incoming sent message of the calling thread's queue.
bool handle_all_sent(const queue_ptr& q);  // true when it handled any
// Completes a sent message: wakes the sender.
void complete_sent(const sent_ptr& sm, LRESULT result, bool failed);

// Retrieval and waiting (queue.cpp).
// One look in the platform's order; generation, when given, is the queue's
// at the last look under its lock.
bool peek_once(const queue_ptr& q, MSG* out, HWND filter, UINT lo, UINT hi, UINT flags,
               uint64_t* generation = nullptr);
uint64_t queue_generation(const queue_ptr& q);
// One look at the queue: its status bits of flags (GetQueueStatus's low
// word; with any, possibly only some of them, as a wait asks only whether
// there are any), its generation and when its next timer falls due (the
// layer's clock; UINT64_MAX: no timer).
struct queue_look {
  DWORD status = 0;
  uint64_t generation = 0;
  uint64_t next_timer = UINT64_MAX;
};
queue_look look_at_queue(const queue_ptr& q, UINT flags, bool any);
// The owning thread's sleep: until the queue's generation moves from gen
// (when watch_queue), a frame comes to the inbox it claimed (when it has
// one; the frame is taken: a request goes into the queue, a reply to its
// send is kept for it) or timeout_ms (-1: none) passes.
class inbox_ring;
void sleep_queue(const queue_ptr& q, uint64_t gen, bool watch_queue, inbox_ring* inbox, int timeout_ms);
// The same on the inbox, for a caller that looked at the queue and set
// the thread asleep (sleeping) under its lock when watch_queue; with spins,
// a short spin on the inbox first while such spins pay (longer when the
// other side had to be woken for the last hand-over).
void sleep_on_inbox(const queue_ptr& q, inbox_ring& inbox, int timeout_ms, bool watch_queue,
                    spin_record* spins = nullptr, bool other_woken = false);
// A wait for an answer that serves the messages sent to the thread: the
// next of them, taken under the queue's lock, or none, the thread then set
// asleep on its inbox under that lock. None without serve.
sent_ptr take_sent_or_sleep(const queue_ptr& q, bool serve);
// For the length of a wait: the thread reads its inbox itself (inbox() to
// sleep on, null when it has none).
class endpoint_claim_scope {
 public:
  // expect_messages: a message wait (GetMessageA and the like), not a reply's.
  endpoint_claim_scope(const queue_ptr& q, bool claim, bool expect_messages);
  ~endpoint_claim_scope();
  endpoint_claim_scope(const endpoint_claim_scope&) = delete;
  endpoint_claim_scope& operator=(const endpoint_claim_scope&) = delete;
  inbox_ring* inbox() const { return inbox_; }

 private:
  queue_endpoint* ep_ = nullptr;
  inbox_ring* inbox_ = nullptr;
};
// checked_at: the clock when the queue was last looked at.
bool wait_queue(const queue_ptr& q, uint64_t gen, uint64_t deadline_real_ms, uint64_t checked_at);
void set_hung_threshold(uint64_t ms);

// The sender's wait for a sent message's result: handles messages sent to
// its own thread meanwhile unless SMTO_BLOCK. False (last error set) on the
// time-out (real time; INFINITE waits for ever).
bool wait_for_reply(const sent_ptr& sm, UINT flags, UINT timeout_ms);

constexpr DWORD kErrorInvalidThreadId = 1444;
constexpr DWORD kErrorMessageSyncOnly = 1159;

// System messages whose parameters point into the caller's memory: they
// cannot be posted (the memory may be gone when they arrive), and from
// another process they would make the receiver touch a foreign address, so
// a receiver refuses them (user and registered messages carry integers;
// data between processes travels in shared sections).
bool carries_pointers(UINT msg);

// The thread looks at its queue now: the mark hung detection measures from.
void note_queue_checked(message_queue& q);
// Whether a thread counts as hung (not checking its queue for a while): the
// while runs on the virtual clock when a test drives it, else in real time.
bool queue_hung(const message_queue& q);

// Window procedure invocation for the paint cycle.
bool window_needs_paint_locked(const window& w);

// Timers of a window (or the whole thread) go when it is destroyed.
void kill_window_timers(const queue_ptr& q, HWND hwnd);

// Drawing calls of the window manager (gdi_calls.cpp).
bool gdi_fill_background(HWND hwnd, HDC dc, HBRUSH brush);
bool gdi_paint_validate(HWND hwnd);  // BeginPaint/EndPaint pair
bool gdi_region_box(HRGN region, RECT* box);
LRESULT gdi_default_control_color(HDC dc, UINT msg);
// A module's cursor, from its resources (null until resources attach).
HCURSOR load_module_cursor(HINSTANCE instance, LPCSTR name);
bool gdi_erase_now(HWND hwnd);  // WM_ERASEBKGND with a window DC

// The caption's parts (caption.cpp): what lies at a point of the caption
// bar (window coordinates), the icon the caption shows, the window's own
// icons (WM_SETICON, WM_GETICON) and a left press on the caption's parts.
int caption_hit_locked(const window& w, POINT at);
HICON caption_icon(HWND hwnd);
LRESULT set_window_icon(HWND hwnd, WPARAM which, HICON icon);
LRESULT window_icon(HWND hwnd, WPARAM which);
// A press on the frame: the close button, the system-menu icon or the menu bar.
void caption_press(HWND hwnd, WPARAM hit, LPARAM screen, bool double_click);

// A left press on a window's standard scroll bar (a screen point), tracked
// until its release (SC_VSCROLL, SC_HSCROLL).
void track_scroll_bar(HWND hwnd, int bar, POINT screen);

// WM_NCHITTEST as the default procedure answers it (screen point in lparam).
LRESULT default_hit_test(HWND hwnd, LPARAM lparam);

// Cursor handles of the standard cursors.
HCURSOR standard_cursor(uintptr_t id);

// Hook chains.
bool hooks_installed(int id);
LRESULT call_hooks(int id, int code, WPARAM wparam, LPARAM lparam);

// Key state: the driver changes the machine's (async) state; a thread sees
// the state of the last input message it retrieved (GetKeyState).
// Context help: SC_CONTEXTHELP starts it on a top-level window; DefWindowProcA
// hands each message to context_help_message first (true: it answered).
void start_context_help(HWND hwnd);
bool context_help_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT* result);
void set_key_down(UINT vkey, bool down);
bool key_down(UINT vkey);        // the calling thread's view
bool async_key_down(UINT vkey);  // the machine's
std::shared_ptr<const key_snapshot> snapshot_keys();
void apply_key_snapshot(const key_snapshot& keys);
// The text a retrieved key message typed on a display (null: none given);
// the thread's TranslateMessage uses it for that message.
void note_typed_text(const MSG& msg, std::shared_ptr<const std::string> typed);
// UTF-8 text as the UTF-16 units that character messages carry.
std::u16string typed_units(const std::string& utf8);

// Screen size, cursor position and input state (input_state.cpp).
int screen_width();
int screen_height();
void set_screen_size(int w, int h);
RECT work_area();
void set_cursor_pos(POINT p);
void reset_input_state();

}  // namespace hb::win
