// X windows for the layer's shown top-level windows: made when a window
// first shows, kept at its place, with its title, show state and stacking,
// taken away when it goes; the display's focus follows the layer's
// activation.
#include <unistd.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

#include "x11_presenter.h"

namespace hb::present::x11 {
namespace {

// A top-level window as the layer has it now (read with no lock held).
struct layer_view {
  DWORD style = 0;
  bool visible = false, minimized = false, maximized = false, popup = false, framed = false;
  RECT outer{};    // the window rectangle: the frame's outer edges
  RECT content{};  // what the X window shows
  HWND owner = nullptr;  // the top-level window it belongs to
  Window owner_elsewhere = 0;  // that window's on the display, as the other process that owns it told
  // Other processes' pop-ups that it owns, shown on the display, topmost
  // first (read when it is restacked).
  std::vector<std::pair<HWND, uint32_t>> owned_elsewhere;
};

// The frame and caption the layer itself gives a window, edges and menu
// bar left out: what stands where the display's frame goes.
RECT own_frame(DWORD style, DWORD ex_style) {
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, style, FALSE, ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
  return {-r.left, -r.top, r.right, r.bottom};
}

layer_view read_view(HWND hwnd) {
  presenter& p = the_presenter();
  layer_view v;
  v.style = static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
  v.visible = IsWindowVisible(hwnd) != FALSE;
  v.minimized = IsIconic(hwnd) != FALSE;
  v.maximized = IsZoomed(hwnd) != FALSE;
  v.popup = is_popup(v.style);
  RECT f;
  v.framed = p.layer->frame(hwnd, &f);
  GetWindowRect(hwnd, &v.outer);
  // A window shown the first time has no frame of the layer's own on the
  // display, nor one of the display's yet: the X window is all of it.
  v.content = v.popup || v.framed ? content_place(hwnd, v.popup) : v.outer;
  if (HWND owner = GetWindow(hwnd, GW_OWNER)) {
    HWND root = GetAncestor(owner, GA_ROOT);
    v.owner = root ? root : owner;
    // A window of another process (a host's dialog for a browser's window).
    if (!root) v.owner_elsewhere = p.layer->shown_window(owner);
  }
  return v;
}

std::string window_text(HWND hwnd) {
  int n = GetWindowTextLengthA(hwnd);
  std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  GetWindowTextA(hwnd, text.data(), n + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string program_name() {
  char path[4096];
  ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "harbelt";
  path[n] = 0;
  const char* slash = std::strrchr(path, '/');
  return slash ? slash + 1 : path;
}

int width_of(const RECT& r) { return std::max<int>(1, r.right - r.left); }
int height_of(const RECT& r) { return std::max<int>(1, r.bottom - r.top); }

// Lock held from here on.

// Whether an X window shows the layer window of a handle: another process
// tells its windows, and may show them on another display or no longer.
bool shows_handle(presenter& p, Window xid, HWND hwnd) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool same = XGetWindowProperty(p.display, xid, p.atom.hb_window, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                                 &after, &data) == Success &&
              data && format == 32 && count == 1 &&
              static_cast<uintptr_t>(*reinterpret_cast<long*>(data)) == reinterpret_cast<uintptr_t>(hwnd);
  if (data) XFree(data);
  return same;
}

void set_title(presenter& p, Window xid, const std::string& text) {
  XChangeProperty(p.display, xid, p.atom.net_wm_name, p.atom.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  // WM_NAME: Latin-1 text as a plain string for any manager; beyond it
  // UTF-8, which compound text may not carry whole. Made here, as Xlib's
  // conversions follow the process's locale.
  std::string latin1;
  bool fits = true;
  for (size_t i = 0; i < text.size() && fits; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      latin1 += static_cast<char>(c);
    } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size()) {
      latin1 += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      fits = false;
    }
  }
  const std::string& name = fits ? latin1 : text;
  XChangeProperty(p.display, xid, XA_WM_NAME, fits ? XA_STRING : p.atom.utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(name.data()), static_cast<int>(name.size()));
}

void set_wm_hints(presenter& p, Window xid, bool iconic) {
  XWMHints* h = XAllocWMHints();
  h->flags = InputHint | StateHint;
  h->input = True;
  h->initial_state = iconic ? IconicState : NormalState;
  XSetWMHints(p.display, xid, h);
  XFree(h);
}

shown_ptr make_window(presenter& p, HWND hwnd, const layer_view& v, const std::string& title,
                      const std::vector<unsigned long>& icons) {
  auto w = std::make_shared<shown_window>();
  w->hwnd = hwnd;
  w->popup = v.popup;
  w->fixed_size = !(v.style & WS_THICKFRAME);
  w->place = v.content;
  w->gravity = !v.popup && look_for_window_manager(p) ? NorthWestGravity : StaticGravity;
  // Where a window manager takes it from when it first shows.
  const asked_place at = place_request(p, *w, v.content, v.outer);
  if (at.corner) w->asked.push_back(at);
  XSetWindowAttributes a{};
  a.override_redirect = v.popup ? True : False;
  a.background_pixmap = None;  // what was there stays until the window's pixels come
  a.bit_gravity = NorthWestGravity;
  a.event_mask = ExposureMask | StructureNotifyMask | PropertyChangeMask | FocusChangeMask | KeyPressMask |
                 KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                 LeaveWindowMask;
  w->xid = XCreateWindow(p.display, p.root, at.rect.left, at.rect.top, width_of(at.rect), height_of(at.rect), 0,
                         CopyFromParent, InputOutput, CopyFromParent,
                         CWOverrideRedirect | CWBackPixmap | CWBitGravity | CWEventMask, &a);
  w->parent = p.root;
  Atom protocols[] = {p.atom.wm_delete_window};
  XSetWMProtocols(p.display, w->xid, protocols, 1);
  // The program names the instance and, capitalised, the class, as desktops
  // group and match windows by them.
  std::string name = program_name();
  std::string class_name = name;
  if (!class_name.empty()) class_name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(class_name[0])));
  XClassHint cls{name.data(), class_name.data()};
  XSetClassHint(p.display, w->xid, &cls);
  long pid = ::getpid();
  XChangeProperty(p.display, w->xid, p.atom.net_wm_pid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&pid), 1);
  long handle = static_cast<long>(reinterpret_cast<uintptr_t>(hwnd));
  XChangeProperty(p.display, w->xid, p.atom.hb_window, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&handle), 1);
  set_wm_hints(p, w->xid, false);
  set_size_hints(p, *w);
  if (v.owner) {
    auto owner = p.by_hwnd.find(v.owner);
    if (owner != p.by_hwnd.end()) w->transient_for = owner->second->xid;
    else if (v.owner_elsewhere && shows_handle(p, v.owner_elsewhere, v.owner)) w->transient_for = v.owner_elsewhere;
    if (w->transient_for) XSetTransientForHint(p.display, w->xid, w->transient_for);
  }
  set_title(p, w->xid, title);
  if (!icons.empty())
    XChangeProperty(p.display, w->xid, p.atom.net_wm_icon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icons.data()), static_cast<int>(icons.size()));
  p.by_hwnd[hwnd] = w;
  p.by_xid[w->xid] = w;
  return w;
}

void send_to_root(presenter& p, Window xid, Atom type, long a0, long a1 = 0, long a2 = 0) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = xid;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = a0;
  e.xclient.data.l[1] = a1;
  e.xclient.data.l[2] = a2;
  e.xclient.data.l[3] = 1;  // from an application
  XSendEvent(p.display, p.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void ask_place(presenter& p, shown_window& w, const layer_view& v) {
  w.place = v.content;
  const asked_place at = place_request(p, w, v.content, v.outer);
  w.asked.push_back(at);
  if (w.asked.size() > 8) w.asked.pop_front();
  XMoveResizeWindow(p.display, w.xid, at.rect.left, at.rect.top, width_of(at.rect), height_of(at.rect));
}

void move_to(presenter& p, shown_window& w, const layer_view& v) {
  if (!same_rect(v.content, w.place)) ask_place(p, w, v);
}

// Before the window maps again: a window manager that runs now takes it
// on by its frame's corner, from where the layer has it.
void prepare_map(presenter& p, shown_window& w, const layer_view& v) {
  // One still in the manager's frame moves by its content.
  if (w.popup || (w.parent && w.parent != p.root)) return;
  const int gravity = look_for_window_manager(p) ? NorthWestGravity : StaticGravity;
  if (gravity == w.gravity && !p.window_manager) return;
  w.gravity = gravity;
  set_size_hints(p, w);
  ask_place(p, w, v);
}

void hide(presenter& p, shown_window& w) {
  if (!w.want_mapped && !w.iconic) return;
  w.want_mapped = false;
  w.iconic = false;
  if (w.popup) XUnmapWindow(p.display, w.xid);
  else XWithdrawWindow(p.display, w.xid, p.screen);
  if (p.pending_focus == w.xid) p.pending_focus = 0;
  if (p.pending_grab == w.xid) p.pending_grab = 0;
}

void iconify(presenter& p, shown_window& w, const layer_view& v, bool first) {
  if (w.iconic) return;
  w.iconic = true;
  if (w.want_mapped) {
    XIconifyWindow(p.display, w.xid, p.screen);
    return;
  }
  if (!first) prepare_map(p, w, v);
  set_wm_hints(p, w.xid, true);
  w.want_mapped = true;
  XMapWindow(p.display, w.xid);
}

// The stacking of the layer's top-level windows: right below the nearest
// window above it that shows here; else below the pop-ups of other
// processes it owns, as an owner stays below what it owns; else at the top.
void restack(presenter& p, HWND hwnd, shown_window& w, const layer_view& v) {
  for (HWND above = GetWindow(hwnd, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV)) {
    auto it = p.by_hwnd.find(above);
    if (it == p.by_hwnd.end() || !it->second->want_mapped) continue;
    XWindowChanges c{};
    c.sibling = it->second->xid;
    c.stack_mode = Below;
    XReconfigureWMWindow(p.display, w.xid, p.screen, CWSibling | CWStackMode, &c);
    return;
  }
  for (const auto& [owned, shown] : v.owned_elsewhere) {
    if (!shows_handle(p, shown, owned)) continue;
    XWindowChanges c{};
    c.sibling = shown;
    c.stack_mode = Below;
    XReconfigureWMWindow(p.display, w.xid, p.screen, CWSibling | CWStackMode, &c);
    return;
  }
  XRaiseWindow(p.display, w.xid);
}

void show(presenter& p, shown_window& w, const layer_view& v, bool first) {
  if (v.minimized) {
    iconify(p, w, v, first);
    return;
  }
  bool resized = width_of(v.content) != width_of(w.place) || height_of(v.content) != height_of(w.place);
  move_to(p, w, v);
  w.fixed_size = !(v.style & WS_THICKFRAME);
  if (resized && w.fixed_size) set_size_hints(p, w);
  if (w.iconic) {
    // Mapping an iconic window shows it again.
    w.iconic = false;
    w.want_mapped = false;
  }
  if (w.maximized != v.maximized && !w.popup) {
    w.maximized = v.maximized;
    send_to_root(p, w.xid, p.atom.net_wm_state, v.maximized ? 1 : 0, static_cast<long>(p.atom.net_wm_state_maximized_vert),
                 static_cast<long>(p.atom.net_wm_state_maximized_horz));
  }
  if (!w.want_mapped) {
    w.want_mapped = true;
    if (!first) prepare_map(p, w, v);
    set_wm_hints(p, w.xid, false);
    XMapWindow(p.display, w.xid);
  }
}

// The changes of a top-level window.
void toplevel_changed(HWND hwnd, UINT swp_flags) {
  presenter& p = the_presenter();
  layer_view v = read_view(hwnd);
  const bool restacked = !(swp_flags & SWP_NOZORDER) && !v.minimized;
  if (restacked && v.visible) v.owned_elsewhere = p.layer->shown_owned_elsewhere(hwnd);
  std::string title = v.visible ? window_text(hwnd) : std::string();
  // A window shown the first time takes its icons along (pop-ups have none).
  std::vector<unsigned long> icons;
  if (v.visible && !v.popup && !shown_of(hwnd)) icons = window_icons(hwnd);
  bool frame_wanted = false;
  Window made = 0;
  {
    std::lock_guard<std::mutex> g(p.m);
    if (!p.running) return;
    auto it = p.by_hwnd.find(hwnd);
    shown_ptr w = it == p.by_hwnd.end() ? nullptr : it->second;
    if (!v.visible) {
      if (w) hide(p, *w);
      XFlush(p.display);
      return;
    }
    const bool first = !w;
    if (first) {
      w = make_window(p, hwnd, v, title, icons);
      made = w->xid;
    }
    frame_wanted = !v.popup && !v.framed;
    show(p, *w, v, first);
    if (restacked) restack(p, hwnd, *w, v);
    // A new window is told to other processes, which look for it on the
    // display at once: it is there, named, before that.
    if (first) XSync(p.display, False);
    else XFlush(p.display);
  }
  // Other processes' pop-ups it owns find it on the display by this.
  if (made) p.layer->set_shown_window(hwnd, static_cast<uint32_t>(made));
  // Restacking below a window and naming atoms wait for the display's answer.
  wake_reader_for_read_events();
  // Until the display tells its frame, it draws none the layer knows of:
  // the window rectangle is the content's.
  if (frame_wanted) {
    const layer_services* layer = p.layer;
    layer->run_on_window_thread(hwnd, [layer, hwnd] { layer->set_frame(hwnd, RECT{0, 0, 0, 0}); });
  }
}

RECT unite(const RECT& a, const RECT& b) {
  if (IsRectEmpty(&a)) return b;
  if (IsRectEmpty(&b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// A child moved, sized, showed or hid: its old and new places show anew.
void child_changed(HWND hwnd, const RECT& old_screen, bool was_shown) {
  HWND top = GetAncestor(hwnd, GA_ROOT);
  shown_ptr w = shown_of(top);
  if (!w) return;
  RECT now{};
  if (IsWindowVisible(hwnd)) GetWindowRect(hwnd, &now);
  RECT area = unite(was_shown ? old_screen : RECT{}, now);
  if (IsRectEmpty(&area)) return;
  RECT c = content_place(top, w->popup);
  OffsetRect(&area, -c.left, -c.top);
  push_area(w, area);
}

}  // namespace

bool is_popup(DWORD style) { return (style & WS_POPUP) && (style & WS_CAPTION) != WS_CAPTION; }

RECT content_place(HWND hwnd, bool popup) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  if (popup) return r;
  RECT f;
  if (!the_presenter().layer->frame(hwnd, &f))
    f = own_frame(static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)),
                  static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_EXSTYLE)));
  return {r.left + f.left, r.top + f.top, r.right - f.right, r.bottom - f.bottom};
}

shown_ptr shown_of(HWND hwnd) {
  presenter& p = the_presenter();
  std::lock_guard<std::mutex> g(p.m);
  auto it = p.by_hwnd.find(hwnd);
  return it == p.by_hwnd.end() ? nullptr : it->second;
}

shown_ptr shown_of_xid(Window xid) {
  presenter& p = the_presenter();
  std::lock_guard<std::mutex> g(p.m);
  auto it = p.by_xid.find(xid);
  return it == p.by_xid.end() ? nullptr : it->second;
}

void focus_window(presenter& p, shown_window& w) {
  XLockDisplay(p.display);
  p.focus_serial = NextRequest(p.display);
  XSetInputFocus(p.display, w.xid, RevertToParent, CurrentTime);
  XUnlockDisplay(p.display);
  send_to_root(p, w.xid, p.atom.net_active_window, 1, CurrentTime, 0);
  p.focus = w.xid;
  p.pending_focus = 0;
}

void window_changed(HWND hwnd, const RECT& old_screen, bool was_shown, UINT swp_flags) {
  if (!the_presenter().running) return;
  if (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) child_changed(hwnd, old_screen, was_shown);
  else toplevel_changed(hwnd, swp_flags);
}

void window_text_changed(HWND hwnd) {
  presenter& p = the_presenter();
  if (!p.running || (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD)) return;
  std::string title = window_text(hwnd);
  std::lock_guard<std::mutex> g(p.m);
  auto it = p.by_hwnd.find(hwnd);
  if (it == p.by_hwnd.end()) return;
  set_title(p, it->second->xid, title);
  XFlush(p.display);
}

void window_activated(HWND hwnd) {
  presenter& p = the_presenter();
  if (!p.running || !hwnd) return;
  std::lock_guard<std::mutex> g(p.m);
  auto it = p.by_hwnd.find(hwnd);
  // Pop-ups leave the display's focus with the window they belong to.
  if (it == p.by_hwnd.end() || it->second->popup || p.focus == it->second->xid) return;
  if (it->second->viewable) focus_window(p, *it->second);
  else p.pending_focus = it->second->xid;
  XFlush(p.display);
}

void window_destroyed(HWND hwnd) {
  presenter& p = the_presenter();
  if (!p.running) return;
  std::unique_lock<std::mutex> g(p.m);
  auto it = p.by_hwnd.find(hwnd);
  if (it == p.by_hwnd.end()) return;
  shown_ptr w = it->second;
  p.by_hwnd.erase(it);
  p.by_xid.erase(w->xid);
  for (Window* x : {&p.focus, &p.pending_focus, &p.pointer_in, &p.pending_grab})
    if (*x == w->xid) *x = 0;
  if (auto ic = p.input_contexts.find(w->xid); ic != p.input_contexts.end()) {
    XDestroyIC(ic->second);
    p.input_contexts.erase(ic);
  }
  XDestroyWindow(p.display, w->xid);
  {
    std::lock_guard<std::mutex> pg(w->paint);
    free_image(w->image);
  }
  XFlush(p.display);
  g.unlock();
  // Taking an input context away may wait for the input method's answer.
  wake_reader_for_read_events();
}

}  // namespace hb::present::x11
