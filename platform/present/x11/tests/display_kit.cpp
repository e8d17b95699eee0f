// The presenter tests' display: a private Xvfb for each test, the presenter
// started on it, and the test's own connection to it.
#include "display_kit.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "hb_test.h"

#include "hb_recording.h"

namespace hbtest {

::testing::AssertionResult matches_picture(const picture& actual, const std::string& name) {
  const std::string reference = std::string(HB_REFERENCE_DIR) + "/" + name + ".png";
  const picture expected = picture::load(reference);
  const char* update = std::getenv("HB_UPDATE_REFERENCES");
  // An empty reference counts as a mismatch, so update mode writes it instead of comparing against
  // nothing.
  const bool same = !expected.empty() && differing_pixels(actual, expected, 0) == 0;
  // Unset, empty and "0" leave updating off; other values turn it on.
  if (!same && update && *update && std::string(update) != "0") {
    if (!actual.save(reference)) return ::testing::AssertionFailure() << "cannot write " << reference;
    return ::testing::AssertionSuccess();
  }
  if (same) return ::testing::AssertionSuccess();
  const std::string out = test_dir() + "/pictures/" + name + ".png";
  std::filesystem::create_directories(test_dir() + "/pictures");
  actual.save(out);
  return ::testing::AssertionFailure() << "the picture " << out << " is not the reference " << reference
                                       << " (HB_UPDATE_REFERENCES=1 makes it the reference)";
}

void presented::SetUp() {
  // The server must listen before the test's connection and the presenter can reach it. A failed
  // ASSERT leaves SetUp early, yet the framework still runs TearDown, so later members may be
  // unset there.
  display_ = std::make_unique<private_display>(screen_width_, screen_height_);
  ASSERT_TRUE(display_->ok()) << display_->why();
  dpy_ = XOpenDisplay(display_->name().c_str());
  ASSERT_NE(dpy_, nullptr);
  ASSERT_TRUE(HbPresentStart(display_->name().c_str()));
  ASSERT_TRUE(HbPresenting());
  register_recording_classes();
  recording().reset();
}

void presented::TearDown() {
  // The case's windows go with it: a later case's display must not show them.
  std::vector<HWND> left;
  // Handles are gathered first and destroyed afterwards, so the enumeration never walks a list
  // that is changing.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND h, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&left));
  // Destroying one window can take others in the list with it, hence the check before each.
  for (HWND h : left)
    if (IsWindow(h)) DestroyWindow(h);
  HbPumpMessages();
  // Presenter and test connection both close before the server ends: Xlib's default handler exits
  // the process when a connection breaks.
  HbPresentStop();
  if (dpy_) XCloseDisplay(dpy_);
  display_.reset();
}

void presented::settle() {
  // The round trip makes the server process what the test sent, so the presenter can find the
  // resulting events below.
  XSync(dpy_, False);
  // Events can post messages and messages can cause new events, so rest means one round in which
  // both counts are zero. The limit turns an endless exchange into a failure.
  for (int round = 0; round < 100; ++round) {
    int events = HbPresentSync();
    int messages = HbPumpMessages();
    if (events == 0 && messages == 0) return;
  }
  ADD_FAILURE() << "the display and the queue never came to rest";
}

Window presented::x_window(HWND hwnd) { return window_showing(dpy_, reinterpret_cast<uintptr_t>(hwnd)); }

RECT presented::x_place(Window w) {
  const screen_place p = place_on_screen(dpy_, w);
  return RECT{p.left, p.top, p.right, p.bottom};
}

bool presented::viewable(Window w) {
  XWindowAttributes a{};
  // IsViewable also requires the ancestors to be mapped, not just the window itself.
  return XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable;
}

bool presented::override_redirect(Window w) {
  XWindowAttributes a{};
  return XGetWindowAttributes(dpy_, w, &a) && a.override_redirect;
}

Window presented::transient_for(Window w) {
  Window owner = 0;
  return XGetTransientForHint(dpy_, w, &owner) ? owner : 0;
}

std::string presented::utf8_property(Window w, const char* name) {
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::string out;
  // The length counts 32-bit units, so up to 4096 bytes are read. A property of another type
  // yields count 0 and so an empty string.
  if (XGetWindowProperty(dpy_, w, atom(name), 0, 1024, False, atom("UTF8_STRING"), &type, &format, &count, &after,
                         &data) == Success &&
      data)
    out.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return out;
}

std::vector<long> presented::longs_property(Window w, const char* name, Atom type) {
  Atom got;
  int format;
  unsigned long count = 0, after;
  unsigned char* data = nullptr;
  std::vector<long> out;
  // Xlib hands out format 32 data as an array of C long, even where long has 64 bits, hence the
  // cast to long.
  if (XGetWindowProperty(dpy_, w, atom(name), 0, 1 << 16, False, type, &got, &format, &count, &after, &data) == Success &&
      data && format == 32)
    out.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
  if (data) XFree(data);
  return out;
}

picture presented::x_picture(Window w) {
  XWindowAttributes a{};
  XGetWindowAttributes(dpy_, w, &a);
  // The window must be viewable and lie wholly on the screen, or the server answers with an error.
  // Whatever overlaps the window is in the picture too.
  XImage* img = XGetImage(dpy_, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                          ZPixmap);
  if (!img) return {};
  picture out(a.width, a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      unsigned long v = XGetPixel(img, x, y);
      // Red sits in the high byte of a 24-bit pixel: 0xFF8000 gives 255, 128, 0.
      out.set_pixel(x, y, RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
    }
  XDestroyImage(img);
  return out;
}

void presented::set_frame_extents(Window w, RECT f) {
  // f holds border widths, not a place. The property wants left, right, top, bottom, unlike RECT's
  // own order: a RECT of {4, 20, 5, 6} is sent as 4, 5, 20, 6.
  long v[4] = {f.left, f.right, f.top, f.bottom};
  XChangeProperty(dpy_, w, atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(v), 4);
  settle();
}

void presented::set_maximized_state(Window w, bool maximized) {
  long v[2] = {static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_VERT")),
               static_cast<long>(atom("_NET_WM_STATE_MAXIMIZED_HORZ"))};
  // Replacing drops other states the window had; a count of 0 leaves an empty list. Unlike
  // set_frame_extents this does not settle, so the caller does.
  XChangeProperty(dpy_, w, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(v),
                  maximized ? 2 : 0);
}

void presented::move_resize(Window w, const RECT& r) {
  // Width and height must be positive: a negative difference would wrap to a huge unsigned value.
  XMoveResizeWindow(dpy_, w, r.left, r.top, static_cast<unsigned>(r.right - r.left),
                    static_cast<unsigned>(r.bottom - r.top));
}

void presented::warp_pointer(Window w, int x, int y) {
  int want_x = 0, want_y = 0;
  Window child;
  XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), x, y, &want_x, &want_y, &child);
  XWarpPointer(dpy_, None, w, 0, 0, 0, 0, x, y);
  // Each query is a round trip that also flushes the warp. The pointer cannot leave the screen, so
  // a target outside it runs through all rounds and fails.
  for (int round = 0; round < 1000; ++round) {
    Window root_back, in;
    int rx = -1, ry = -1, wx, wy;
    unsigned mask;
    XQueryPointer(dpy_, DefaultRootWindow(dpy_), &root_back, &in, &rx, &ry, &wx, &wy, &mask);
    if (rx == want_x && ry == want_y) return;
  }
  ADD_FAILURE() << "the pointer never reached (" << want_x << ", " << want_y << ")";
}

void presented::close_box(Window w) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = atom("WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers to the client that created the window, whatever
  // that client selected.
  XSendEvent(dpy_, w, False, NoEventMask, &e);
}

void presented::button(Window w, unsigned number, bool down, int x, int y, Time time) {
  RECT at = x_place(w);
  XEvent e{};
  e.xbutton.type = down ? ButtonPress : ButtonRelease;
  e.xbutton.window = w;
  e.xbutton.root = DefaultRootWindow(dpy_);
  e.xbutton.time = time;
  e.xbutton.x = x;
  e.xbutton.y = y;
  // The event carries the position twice, and the server does not check a sent event, so the root
  // coordinates must be worked out to agree with x and y.
  e.xbutton.x_root = at.left + x;
  e.xbutton.y_root = at.top + y;
  e.xbutton.button = number;
  e.xbutton.same_screen = True;
  // The mask picks the clients that selected such events on w; with propagation off, no ancestor
  // gets it instead. The real pointer and button state stay as they were.
  XSendEvent(dpy_, w, False, down ? ButtonPressMask : ButtonReleaseMask, &e);
}

void presented::click(Window w, int x, int y, Time time) {
  // Press and release share one time. Double-click tests set it themselves, such as 1000 and 1200,
  // instead of waiting.
  button(w, Button1, true, x, y, time);
  button(w, Button1, false, x, y, time);
}

KeyCode presented::keycode_for(KeySym sym) {
  if (KeyCode code = XKeysymToKeycode(dpy_, sym)) return code;
  // A spare keycode takes the keysym, as a person's own layout would have it.
  int low = 0, high = 0;
  XDisplayKeycodes(dpy_, &low, &high);
  // Both shift levels get the keysym, so the key types it with or without Shift. A further
  // unmapped keysym takes over the same highest keycode.
  KeySym syms[2] = {sym, sym};
  XChangeKeyboardMapping(dpy_, high, 2, syms, 1);
  // The server must know the new mapping before a key event using this keycode goes out.
  XSync(dpy_, False);
  return static_cast<KeyCode>(high);
}

void presented::key(Window w, KeySym sym, bool down, unsigned state) {
  XEvent e{};
  e.xkey.type = down ? KeyPress : KeyRelease;
  e.xkey.window = w;
  e.xkey.root = DefaultRootWindow(dpy_);
  e.xkey.time = CurrentTime;
  // Sent keys do not change the server's modifier state, so the caller supplies it: Shift goes
  // down with state 0, then the key and Shift's release carry ShiftMask.
  e.xkey.state = state;
  e.xkey.keycode = keycode_for(sym);
  e.xkey.same_screen = True;
  XSendEvent(dpy_, w, False, down ? KeyPressMask : KeyReleaseMask, &e);
}

void presented::key_press(Window w, KeySym sym, unsigned state) {
  key(w, sym, true, state);
  key(w, sym, false, state);
}

}  // namespace hbtest
