// The presenter's one reader of the display: it takes every event off the
// connection and hands what it means on to the thread of the window it is
// for, as work that thread runs when it next looks at its queue; and the
// wait for it that HbPresentSync makes.
#include <poll.h>
#include <unistd.h>

#include <X11/Xatom.h>

#include <vector>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

// The screen point of a point of a window's content, as the layer has the
// window now (read on the window's thread, after any move before it).
POINT screen_point(HWND hwnd, bool popup, int x, int y) {
  RECT c = content_place(hwnd, popup);
  return POINT{c.left + x, c.top + y};
}

void run(HWND hwnd, std::function<void()> work) { the_presenter().layer->run_on_window_thread(hwnd, std::move(work)); }

// The window's place on the screen from a configure event: the event's
// own when the display gave root coordinates, else asked for.
RECT told_place(presenter& p, const shown_ptr& w, const XConfigureEvent& c) {
  int x = c.x, y = c.y;
  Window parent;
  {
    std::lock_guard<std::mutex> g(p.m);
    parent = w->parent;
  }
  if (!c.send_event && parent && parent != p.root) {
    Window child;
    XTranslateCoordinates(p.display, w->xid, p.root, 0, 0, &x, &y, &child);
  }
  return RECT{x, y, x + c.width, y + c.height};
}

void on_configure(presenter& p, const shown_ptr& w, const XConfigureEvent& c) {
  if (!c.send_event) moved_in_frame(p, w);
  RECT told = told_place(p, w, c);
  {
    std::lock_guard<std::mutex> g(p.m);
    auto it = std::find_if(w->asked.begin(), w->asked.end(),
                           [&](const asked_place& a) { return same_rect(asked_content(p, *w, a), told); });
    if (it != w->asked.end()) {
      w->asked.erase(w->asked.begin(), it + 1);  // the display did as asked
      return;
    }
    if (same_rect(told, w->place)) return;
    w->place = told;
    w->asked.clear();
  }
  const layer_services* layer = p.layer;
  HWND hwnd = w->hwnd;
  bool popup = w->popup;
  run(hwnd, [layer, hwnd, popup, told] {
    if (IsIconic(hwnd)) return;
    RECT f{0, 0, 0, 0};
    if (!popup && !layer->frame(hwnd, &f)) return;
    SetWindowPos(hwnd, nullptr, told.left - f.left, told.top - f.top, told.right - told.left + f.left + f.right,
                 told.bottom - told.top + f.top + f.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
  });
}

// A property of CARDINALs or ATOMs, as longs.
std::vector<long> read_longs(presenter& p, Window xid, Atom property, Atom type) {
  Atom got;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::vector<long> out;
  if (XGetWindowProperty(p.display, xid, property, 0, 64, False, type, &got, &format, &count, &after, &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  wake_reader();
  return out;
}

void on_property(presenter& p, const shown_ptr& w, const XPropertyEvent& e) {
  const layer_services* layer = p.layer;
  HWND hwnd = w->hwnd;
  if (e.atom == p.atom.net_frame_extents && !w->popup) {
    std::vector<long> v = read_longs(p, w->xid, e.atom, XA_CARDINAL);
    RECT f{0, 0, 0, 0};
    if (v.size() >= 4) f = {static_cast<LONG>(v[0]), static_cast<LONG>(v[2]), static_cast<LONG>(v[1]), static_cast<LONG>(v[3])};
    frame_told(p, w, f);
  } else if (e.atom == p.atom.net_wm_state && !w->popup) {
    std::vector<long> v = read_longs(p, w->xid, e.atom, XA_ATOM);
    auto has = [&](Atom a) { return std::find(v.begin(), v.end(), static_cast<long>(a)) != v.end(); };
    bool maximized = has(p.atom.net_wm_state_maximized_vert) && has(p.atom.net_wm_state_maximized_horz);
    {
      std::lock_guard<std::mutex> g(p.m);
      if (w->maximized == maximized) return;
      w->maximized = maximized;
    }
    run(hwnd, [layer, hwnd, maximized] { layer->set_maximized(hwnd, maximized); });
  }
}

// Shown and hidden by the display: an unmap that was not asked for is the
// window manager minimizing the window, and a map while minimized restores it.
void on_map(presenter& p, const shown_ptr& w, bool mapped) {
  HWND hwnd = w->hwnd;
  bool minimize = false, restore = false;
  {
    std::lock_guard<std::mutex> g(p.m);
    w->viewable = mapped;
    if (!mapped && w->want_mapped && !w->iconic) minimize = w->iconic = true;
    if (mapped && w->iconic) {
      w->iconic = false;
      restore = true;
    }
    if (mapped) window_now_viewable(w);
    XFlush(p.display);
  }
  if (minimize) run(hwnd, [hwnd] {
      if (!IsIconic(hwnd)) ShowWindow(hwnd, SW_MINIMIZE);
    });
  if (restore) run(hwnd, [hwnd] {
      if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    });
}

// The display's focus came to a window or left ours.
void on_focus(presenter& p, const shown_ptr& w, const XFocusChangeEvent& e) {
  if (e.mode == NotifyGrab || e.mode == NotifyUngrab || e.detail == NotifyPointer || e.detail == NotifyInferior) return;
  HWND hwnd = w->hwnd;
  {
    // A change the display made before it read our last move of the focus
    // is old news: acting on it would move the focus back, and the two
    // windows would take it from each other for as long as they show.
    std::lock_guard<std::mutex> g(p.m);
    if (e.serial < p.focus_serial) return;
  }
  if (e.type == FocusIn) {
    {
      std::lock_guard<std::mutex> g(p.m);
      p.focus = w->xid;
    }
    run(hwnd, [hwnd] {
      if (GetActiveWindow() != hwnd && IsWindowEnabled(hwnd) && IsWindowVisible(hwnd)) SetActiveWindow(hwnd);
    });
    return;
  }
  {
    std::lock_guard<std::mutex> g(p.m);
    if (p.focus != w->xid) return;
    p.focus = 0;
  }
  run(hwnd, [hwnd] {
    presenter& q = the_presenter();
    {
      std::lock_guard<std::mutex> g(q.m);
      if (q.focus) return;  // it went to another window of ours
    }
    if (GetActiveWindow() == hwnd) SetActiveWindow(nullptr);
  });
}

UINT button_key(unsigned button) {
  switch (button) {
    case Button1: return VK_LBUTTON;
    case Button2: return VK_MBUTTON;
    case Button3: return VK_RBUTTON;
  }
  return 0;
}

void on_button(presenter& p, const shown_ptr& w, const XButtonEvent& e) {
  const layer_services* layer = p.layer;
  HWND hwnd = w->hwnd;
  bool popup = w->popup;
  int x = e.x, y = e.y;
  if (e.button == Button4 || e.button == Button5) {
    if (e.type != ButtonPress) return;
    int delta = e.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
    run(hwnd, [layer, hwnd, popup, x, y, delta] { layer->wheel(delta, screen_point(hwnd, popup, x, y)); });
    return;
  }
  UINT key = button_key(e.button);
  if (!key) return;
  bool down = e.type == ButtonPress;
  DWORD time = static_cast<DWORD>(e.time);
  run(hwnd, [layer, hwnd, popup, x, y, key, down, time] {
    layer->mouse_button(key, down, screen_point(hwnd, popup, x, y), time);
  });
}

void on_motion(presenter& p, const shown_ptr& w, XMotionEvent e) {
  // Only where the pointer is now counts.
  XEvent later;
  while (XCheckTypedWindowEvent(p.display, w->xid, MotionNotify, &later)) e = later.xmotion;
  const layer_services* layer = p.layer;
  HWND hwnd = w->hwnd;
  bool popup = w->popup;
  int x = e.x, y = e.y;
  run(hwnd, [layer, hwnd, popup, x, y] { layer->mouse_move(screen_point(hwnd, popup, x, y)); });
}

void on_crossing(presenter& p, const shown_ptr& w, const XCrossingEvent& e) {
  if (e.mode != NotifyNormal) return;
  const layer_services* layer = p.layer;
  HWND hwnd = w->hwnd;
  bool popup = w->popup;
  int x = e.x, y = e.y;
  if (e.type == EnterNotify) {
    pointer_entered(w);
  } else {
    std::lock_guard<std::mutex> g(p.m);
    if (p.pointer_in == w->xid) p.pointer_in = 0;
  }
  run(hwnd, [layer, hwnd, popup, x, y] { layer->mouse_move(screen_point(hwnd, popup, x, y)); });
}

XIC input_context(presenter& p, Window xid) {
  std::lock_guard<std::mutex> g(p.m);
  if (!p.input_method) return nullptr;
  auto it = p.input_contexts.find(xid);
  if (it != p.input_contexts.end()) return it->second;
  XIC ic = XCreateIC(p.input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, xid,
                     XNFocusWindow, xid, nullptr);
  p.input_contexts[xid] = ic;
  return ic;
}

void on_key(presenter& p, const shown_ptr& w, XKeyEvent& e) {
  key_code k = key_of_keysym(XLookupKeysym(&e, 0));
  bool down = e.type == KeyPress;
  std::shared_ptr<const std::string> text;
  if (down) {
    std::string typed = typed_text(e, input_context(p, w->xid));
    if (k.vkey == VK_DELETE) typed.clear();  // the Delete key types no character here
    text = std::make_shared<const std::string>(std::move(typed));
  }
  if (!k.vkey && (!text || text->empty())) return;
  const layer_services* layer = p.layer;
  run(w->hwnd, [layer, k, down, text] { layer->key(k.vkey, k.state_key, down, text); });
}

void on_close(presenter& p, const shown_ptr& w, const XClientMessageEvent& e) {
  if (e.message_type != p.atom.wm_protocols || static_cast<Atom>(e.data.l[0]) != p.atom.wm_delete_window) return;
  // The close box of a window the layer has disabled (the owner of a modal
  // dialog) does nothing, as the platform's own would not.
  if (IsWindowEnabled(w->hwnd)) PostMessageA(w->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void on_root(presenter& p, const XEvent& e) {
  if (e.type == ConfigureNotify || (e.type == PropertyNotify && e.xproperty.atom == p.atom.net_workarea)) {
    take_screen_size(p);
    wake_reader();
  }
}

void handle(presenter& p, XEvent& e) {
  if (XFilterEvent(&e, None)) return;  // taken by the input method (a compose sequence)
  if (e.xany.window == p.root) return on_root(p, e);
  if (e.type == MappingNotify) {
    XRefreshKeyboardMapping(&e.xmapping);
    return;
  }
  shown_ptr w = shown_of_xid(e.xany.window);
  if (!w) return;
  switch (e.type) {
    case Expose:
      expose(w, RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width, e.xexpose.y + e.xexpose.height});
      break;
    case ConfigureNotify: on_configure(p, w, e.xconfigure); break;
    case ReparentNotify: reparented(p, w, e.xreparent.parent); break;
    case PropertyNotify: on_property(p, w, e.xproperty); break;
    case MapNotify: on_map(p, w, true); break;
    case UnmapNotify: on_map(p, w, false); break;
    case FocusIn:
    case FocusOut: on_focus(p, w, e.xfocus); break;
    case ButtonPress:
    case ButtonRelease: on_button(p, w, e.xbutton); break;
    case MotionNotify: on_motion(p, w, e.xmotion); break;
    case EnterNotify:
    case LeaveNotify: on_crossing(p, w, e.xcrossing); break;
    case KeyPress:
    case KeyRelease: on_key(p, w, e.xkey); break;
    case ClientMessage: on_close(p, w, e.xclient); break;
  }
}

void read_events() {
  presenter& p = the_presenter();
  int fd = ConnectionNumber(p.display);
  while (p.running) {
    uint64_t asked;
    {
      std::lock_guard<std::mutex> g(p.sync_m);
      asked = p.sync_asked;
    }
    int handled = 0;
    while (p.running && XPending(p.display) > 0) {
      if (handled == 0) {
        std::lock_guard<std::mutex> g(p.sync_m);
        p.reader_handling = true;
      }
      XEvent e;
      XNextEvent(p.display, &e);
      handle(p, e);
      ++handled;
    }
    {
      std::lock_guard<std::mutex> g(p.sync_m);
      p.handed += handled;
      p.reader_handling = false;
      p.sync_done = std::max(p.sync_done, asked);
    }
    p.sync_cv.notify_all();
    if (XEventsQueued(p.display, QueuedAlready) > 0) continue;
    // What the events put (exposed areas) leaves before the reader waits.
    flush_puts(p);
    pollfd fds[3] = {{fd, POLLIN, 0}, {p.wake[0], POLLIN, 0}, {p.put_timer, POLLIN, 0}};
    ::poll(fds, 3, -1);
    char drain[64];
    while (::read(p.wake[0], drain, sizeof drain) > 0) {
    }
    if (fds[2].revents & POLLIN) put_timer_fired(p);
  }
  // Whoever waits for the reader waits no more.
  {
    std::lock_guard<std::mutex> g(p.sync_m);
    p.sync_done = p.sync_asked;
  }
  p.sync_cv.notify_all();
}

}  // namespace

void wake_reader() {
  presenter& p = the_presenter();
  char c = 1;
  if (p.wake[1] >= 0) (void)!::write(p.wake[1], &c, 1);
}

void wake_reader_for_read_events() {
  presenter& p = the_presenter();
  if (!p.running) return;
  XLockDisplay(p.display);
  const int queued = XEventsQueued(p.display, QueuedAfterReading);
  XUnlockDisplay(p.display);
  if (queued > 0) wake_reader();
}

void start_reader() { the_presenter().reader = std::thread(read_events); }

void stop_reader() {
  presenter& p = the_presenter();
  wake_reader();
  if (p.reader.joinable()) p.reader.join();
}

int sync() {
  presenter& p = the_presenter();
  if (!p.running) return 0;
  // The display has done every put before once it answers on the pixels'
  // connection. It serves one client at a time and sends out what it has
  // for each before it reads the next request: by then the events it made
  // before, for whichever client's requests, are on their way to the
  // window connection. That one needs a round trip of its own only for
  // requests of its own it may not have read yet. The round trip sends
  // the puts that wait.
  take_waiting_puts(p);
  XSync(p.pixels, False);
  XLockDisplay(p.display);
  if (NextRequest(p.display) != p.window_requests_synced) {
    XSync(p.display, False);
    p.window_requests_synced = NextRequest(p.display);
  }
  // What came is read into the queue; the reader then hands it all on.
  int queued = XEventsQueued(p.display, QueuedAfterReading);
  XUnlockDisplay(p.display);
  std::unique_lock<std::mutex> lk(p.sync_m);
  // With nothing queued and no event in the reader's hands, every event is
  // handed on: no need to wait for it.
  if (!p.reader_handling && queued == 0 && XEventsQueued(p.display, QueuedAlready) == 0) {
    int handed = p.handed;
    p.handed = 0;
    return handed;
  }
  uint64_t ticket = ++p.sync_asked;
  lk.unlock();
  wake_reader();
  lk.lock();
  p.sync_cv.wait(lk, [&] { return p.sync_done >= ticket || !p.running; });
  int handed = p.handed;
  p.handed = 0;
  return handed;
}

}  // namespace hb::present::x11
