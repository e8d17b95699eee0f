// Windows on the display: what shows, pixel for pixel; titles and what a
// window manager reads; moves and sizes from either side; closing; hiding,
// minimizing and maximizing.
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "display_kit.h"
#include "hb_input.h"
#include "hb_recording.h"

// The X headers come after the test framework's, whose names they would take.
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace hbtest {
namespace {

using windows_shown = presented;

constexpr COLORREF kMarker = RGB(255, 0, 255);

// A frame with a menu bar and a few controls.
HWND make_frame_with_controls(HWND* button) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 100, "&Open");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  HWND top = CreateWindowExA(0, kRecordingParentClass, "Controls", WS_OVERLAPPEDWINDOW, 40, 30, 360, 240, nullptr, bar,
                             nullptr, nullptr);
  *button = make_control(top, "BUTTON", "Press", WS_TABSTOP | BS_PUSHBUTTON, 1, 10, 10, 100, 26);
  make_control(top, "EDIT", "typed", WS_BORDER | ES_AUTOHSCROLL, 2, 10, 50, 160, 22);
  make_control(top, "STATIC", "A label", SS_LEFT, 3, 190, 14, 120, 18);
  HWND list = make_control(top, "LISTBOX", "", WS_BORDER | WS_VSCROLL, 4, 10, 90, 160, 80);
  for (const char* item : {"first", "second", "third"}) SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  ShowWindow(top, SW_SHOW);
  return top;
}

// The layer's picture of a window, from the top-left corner of what the
// display shows (inside the display's frame).
picture content_of(const picture& whole, const RECT& frame, int width, int height) {
  picture out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) out.set_pixel(x, y, whole.pixel(x + frame.left, y + frame.top));
  return out;
}

struct frame_case {
  const char* name;
  RECT extents;  // what the window manager reports; none without one
  bool reported;
};

class frames : public windows_shown, public ::testing::WithParamInterface<frame_case> {};

TEST_P(frames, the_display_shows_the_client_area_and_menu_bar_as_the_picture_has_them) {
  const frame_case& c = GetParam();
  HWND button;
  HWND top = make_frame_with_controls(&button);
  settle();
  Window x = x_window(top);
  ASSERT_NE(x, 0u);
  if (c.reported) set_frame_extents(x, c.extents);
  RECT outer, client, shown = x_place(x);
  GetWindowRect(top, &outer);
  GetClientRect(top, &client);
  EXPECT_EQ(outer.left + c.extents.left, shown.left);
  EXPECT_EQ(outer.top + c.extents.top, shown.top);
  EXPECT_EQ(outer.right - c.extents.right, shown.right);
  EXPECT_EQ(outer.bottom - c.extents.bottom, shown.bottom);
  // The client area lies below the menu bar, both inside the X window.
  POINT origin{0, 0};
  ClientToScreen(top, &origin);
  EXPECT_EQ(shown.left, origin.x);
  EXPECT_EQ(shown.top + GetSystemMetrics(SM_CYMENU), origin.y);
  EXPECT_EQ(shown.bottom, origin.y + client.bottom);

  EXPECT_TRUE(matches_reference(top, std::string("frame_") + c.name));
  settle();
  int w = shown.right - shown.left, h = shown.bottom - shown.top;
  picture expected = content_of(picture_of(top), c.extents, w, h);
  EXPECT_EQ(differing_pixels(x_picture(x), expected, 0), 0);

  // Paint over the display's copy; a repaint of the button puts back its
  // rectangle and nothing else.
  GC gc = XCreateGC(this->x(), x, 0, nullptr);
  XSetForeground(this->x(), gc, 0xFF00FF);
  XFillRectangle(this->x(), x, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XFreeGC(this->x(), gc);
  XSync(this->x(), False);
  SetWindowTextA(button, "Pressed");
  settle();
  RECT b;
  GetWindowRect(button, &b);
  OffsetRect(&b, -shown.left, -shown.top);
  picture now = x_picture(x), after = content_of(picture_of(top), c.extents, w, h);
  int outside_changed = 0, inside_wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x2 = 0; x2 < w; ++x2) {
      bool inside = PtInRect(&b, POINT{x2, y});
      if (inside && now.pixel(x2, y) != after.pixel(x2, y)) ++inside_wrong;
      if (!inside && now.pixel(x2, y) != kMarker) ++outside_changed;
    }
  EXPECT_EQ(inside_wrong, 0);
  EXPECT_EQ(outside_changed, 0);
  DestroyWindow(top);
}

INSTANTIATE_TEST_SUITE_P(windows, frames,
                         ::testing::Values(frame_case{"unreported", {0, 0, 0, 0}, false},
                                           frame_case{"reported", {4, 23, 4, 4}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Children over children: siblings that overlap, a child whose own child
// reaches past its client area, and a hidden child over them all.
void add_stacked_children(HWND top) {
  make_control(top, "STATIC", "under", WS_BORDER | SS_CENTER, 1, 10, 10, 150, 80);
  make_control(top, "STATIC", "over", WS_BORDER | SS_CENTER, 2, 100, 40, 150, 80);
  HWND box = make_control(top, "STATIC", "", WS_DLGFRAME, 3, 20, 100, 120, 70);
  make_control(box, "BUTTON", "reaching out", BS_PUSHBUTTON, 4, -10, 20, 200, 26);
  HWND hidden = make_control(top, "STATIC", "hidden", WS_BORDER, 5, 0, 0, 280, 170);
  ShowWindow(hidden, SW_HIDE);
}

struct stacking_case {
  const char* name;
  bool made_headless;  // the windows drew before presenting started
};

class stacked : public windows_shown, public ::testing::WithParamInterface<stacking_case> {};

TEST_P(stacked, the_display_shows_each_window_where_nothing_covers_it) {
  HWND top = nullptr;
  if (GetParam().made_headless) {
    HbPresentStop();
    top = make_window(WS_POPUP | WS_BORDER, nullptr, 0, "stacked", 50, 40, 300, 200, kRecordingParentClass);
    add_stacked_children(top);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    ASSERT_TRUE(HbPresentStart(display_->name().c_str()));
    // A child that comes while presenting, beside those that came before.
    make_control(top, "STATIC", "late", WS_BORDER, 6, 180, 130, 100, 40);
  } else {
    top = make_window(WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, 0, "stacked", 50, 40, 300, 200,
                      kRecordingParentClass);
    add_stacked_children(top);
  }
  settle();
  Window x = x_window(top);
  ASSERT_NE(x, 0u);
  EXPECT_EQ(differing_pixels(x_picture(x), picture_of(top), 0), 0);
  // The upper sibling moves off: what it covered shows again.
  SetWindowPos(GetDlgItem(top, 2), nullptr, 150, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  settle();
  EXPECT_EQ(differing_pixels(x_picture(x), picture_of(top), 0), 0);
}

INSTANTIATE_TEST_SUITE_P(windows, stacked,
                         ::testing::Values(stacking_case{"drawn_while_presenting", false},
                                           stacking_case{"drawn_before_presenting", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(windows_shown, titles_read_back_from_the_window_manager_name) {
  for (const char* title : {"Harbelt Log Viewer", "Journal \xE2\x80\x94 \xC3\x9C" "bersicht",
                            "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB", "\xE6\x97\xA5\xE5\xBF\x97"}) {
    HWND top = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, title);
    settle();
    Window x = x_window(top);
    ASSERT_NE(x, 0u);
    EXPECT_EQ(utf8_property(x, "_NET_WM_NAME"), title);
    SetWindowTextA(top, "renamed \xC3\xA9t\xC3\xA9");
    settle();
    EXPECT_EQ(utf8_property(x, "_NET_WM_NAME"), "renamed \xC3\xA9t\xC3\xA9");
    DestroyWindow(top);
  }
}

// An icon of one colour whose right half is clear (by its mask).
HICON half_clear_icon(int size, COLORREF colour) {
  std::vector<uint32_t> pixels(static_cast<size_t>(size) * size,
                               (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour));
  const int row_bytes = (size + 15) / 16 * 2;
  std::vector<uint8_t> mask(static_cast<size_t>(row_bytes) * size, 0);
  for (int y = 0; y < size; ++y)
    for (int x = size / 2; x < size; ++x) mask[static_cast<size_t>(y * row_bytes + x / 8)] |= 0x80 >> (x % 8);
  ICONINFO ii{};
  ii.fIcon = TRUE;
  ii.hbmColor = CreateBitmap(size, size, 1, 32, pixels.data());
  ii.hbmMask = CreateBitmap(size, size, 1, 1, mask.data());
  HICON icon = CreateIconIndirect(&ii);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  return icon;
}

// One icon of the _NET_WM_ICON list as it should read, from its start.
void expect_icon(const std::vector<long>& list, size_t at, int size, uint32_t argb) {
  ASSERT_GE(list.size(), at + 2 + static_cast<size_t>(size) * size);
  EXPECT_EQ(list[at], size);
  EXPECT_EQ(list[at + 1], size);
  for (int y = 0; y < size; y += size / 4)
    for (int x = 0; x < size; x += size / 4)
      EXPECT_EQ(static_cast<uint32_t>(list[at + 2 + static_cast<size_t>(y * size + x)]), x < size / 2 ? argb : 0u)
          << size << " at " << x << "," << y;
}

// WM_NAME as it is stored: its type and bytes.
std::pair<std::string, std::string> wm_name(Display* dpy, Window w) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::pair<std::string, std::string> out;
  if (XGetWindowProperty(dpy, w, XA_WM_NAME, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
          Success &&
      data) {
    char* name = XGetAtomName(dpy, type);
    out = {name ? name : "", std::string(reinterpret_cast<char*>(data), count)};
    if (name) XFree(name);
  }
  if (data) XFree(data);
  return out;
}

// What a desktop's window manager reads to decorate, move, size and close
// a top-level window: its names, class, protocols, size hints and icons.
TEST_F(windows_shown, a_window_manager_finds_names_class_protocols_size_hints_and_icons) {
  const char* title = "Journal \xE2\x80\x94 \xC3\x9C" "bersicht";
  HWND sizable = make_window(WS_OVERLAPPEDWINDOW, nullptr, 0, title, 40, 40, 320, 200);
  HICON big = half_clear_icon(32, RGB(0, 0, 255)), small = half_clear_icon(16, RGB(255, 0, 0));
  SendMessageA(sizable, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageA(sizable, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
  ShowWindow(sizable, SW_SHOW);
  HWND fixed = make_window(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, nullptr, 0, "fixed", 400, 40, 240, 160);
  settle();
  Window x = x_window(sizable), xf = x_window(fixed);
  ASSERT_NE(x, 0u);
  ASSERT_NE(xf, 0u);

  EXPECT_EQ(utf8_property(x, "_NET_WM_NAME"), title);
  // Beyond Latin-1 the older name is UTF-8 too; within it a plain string.
  EXPECT_EQ(wm_name(this->x(), x), (std::pair<std::string, std::string>{"UTF8_STRING", title}));
  EXPECT_EQ(wm_name(this->x(), xf), (std::pair<std::string, std::string>{"STRING", "fixed"}));

  XClassHint cls{};
  ASSERT_TRUE(XGetClassHint(this->x(), x, &cls));
  EXPECT_STREQ(cls.res_name, "platform_present_tests");
  EXPECT_STREQ(cls.res_class, "Platform_present_tests");
  XFree(cls.res_name);
  XFree(cls.res_class);

  Atom* protocols = nullptr;
  int count = 0;
  ASSERT_TRUE(XGetWMProtocols(this->x(), x, &protocols, &count));
  EXPECT_NE(std::find(protocols, protocols + count, atom("WM_DELETE_WINDOW")), protocols + count);
  XFree(protocols);

  // A sizing border lets the manager size the window; without one its size stays.
  for (auto [w, fixed_size] : {std::pair{x, false}, std::pair{xf, true}}) {
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(this->x(), w, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PWinGravity);
    EXPECT_EQ((hints.flags & (PMinSize | PMaxSize)) != 0, fixed_size);
    if (fixed_size) {
      RECT shown = x_place(w);
      EXPECT_EQ(hints.min_width, shown.right - shown.left);
      EXPECT_EQ(hints.max_height, shown.bottom - shown.top);
    }
  }

  std::vector<long> icons = longs_property(x, "_NET_WM_ICON", XA_CARDINAL);
  EXPECT_EQ(icons.size(), 2u + 32 * 32 + 2u + 16 * 16);
  expect_icon(icons, 0, 32, 0xFF0000FFu);
  expect_icon(icons, 2 + 32 * 32, 16, 0xFFFF0000u);
  // A window with no icon of its own nor its class's names none.
  EXPECT_TRUE(longs_property(xf, "_NET_WM_ICON", XA_CARDINAL).empty());
  DestroyWindow(fixed);
  DestroyWindow(sizable);
  DestroyIcon(big);
  DestroyIcon(small);
}

// A tip hidden as a dialog opens over its place (a click on a toolbar
// button that opens one): the dialog shows its own pixels there.
TEST_F(windows_shown, a_dialog_shown_where_a_tip_just_went_shows_its_own_pixels) {
  HWND owner = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, "owner", 40, 40, 600, 400, kRecordingParentClass);
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "a tip over the frame", WS_POPUP | WS_BORDER | WS_VISIBLE, 200, 150,
                             220, 24, owner, nullptr, nullptr, nullptr);
  settle();
  ASSERT_NE(x_window(tip), 0u);
  ShowWindow(tip, SW_HIDE);
  HWND dialog = make_window(WS_POPUP | WS_CAPTION | WS_SYSMENU, owner, 0, "Save As", 120, 100, 400, 260,
                            kRecordingParentClass);
  make_control(dialog, "STATIC", "File name:", SS_LEFT, 1, 10, 150, 80, 20);
  make_control(dialog, "EDIT", "log.csv", WS_BORDER, 2, 100, 150, 200, 22);
  ShowWindow(dialog, SW_SHOW);
  settle();
  Window x = x_window(dialog);
  ASSERT_NE(x, 0u);
  EXPECT_FALSE(viewable(x_window(tip)));
  EXPECT_EQ(differing_pixels(x_picture(x), picture_of(dialog), 0), 0);
  DestroyWindow(dialog);
  DestroyWindow(owner);
}

// Whether an X window has, or within the time given comes to have, the
// display's focus: waits on the test's connection for it, no longer.
bool comes_to_focus(Display* dpy, Window x, int within_ms) {
  XSelectInput(dpy, x, FocusChangeMask);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(dpy, &focus, &revert);
  if (focus == x) return true;
  // Real time, whatever the layer's clock says.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(within_ms);
  for (;;) {
    while (XPending(dpy) > 0) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == FocusIn && e.xfocus.window == x) return true;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    ::poll(&fd, 1, static_cast<int>(left));
  }
}

// Start after start, the window shown comes to the focus and shows its
// pixels with nobody asking the presenter to take the display's events: its
// reader hears of the showing by itself, also when the thread that showed
// the window then waited for an answer of the display (the cursor library
// asks what the display can show on a connection's first cursor) and so
// read those events off the connection.
TEST_F(windows_shown, every_start_shows_its_window_painted_without_input) {
  for (int start = 0; start < 60; ++start) {
    HbPresentStop();
    ASSERT_TRUE(HbPresentStart(display_->name().c_str()));
    HWND top = make_window(WS_OVERLAPPEDWINDOW, nullptr, 0, "shown", 40 + start % 40 * 10, 60, 320, 200);
    ShowWindow(top, SW_SHOW);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    HbPumpMessages();
    Window shown = x_window(top);
    ASSERT_NE(shown, 0u);
    ASSERT_TRUE(comes_to_focus(x(), shown, 20000)) << "start " << start;
    // Its showing was heard: what the reader still holds may be handed on.
    settle();
    EXPECT_EQ(differing_pixels(x_picture(shown), picture_of(top), 0), 0) << "start " << start;
    DestroyWindow(top);
    settle();
  }
}

// The window manager frames the window as a person's would.
constexpr RECT kExtents{3, 24, 3, 3};

class geometry : public windows_shown {
 protected:
  void SetUp() override {
    windows_shown::SetUp();
    hwnd_ = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, "moved", 100, 80, 400, 300);
    settle();
    x_ = x_window(hwnd_);
    ASSERT_NE(x_, 0u);
    set_frame_extents(x_, kExtents);
    recording().clear();
  }
  // The layer's window rectangle is the X window with the frame round it,
  // and the client area fills the X window.
  void expect_agree() {
    RECT outer, client, shown = x_place(x_);
    GetWindowRect(hwnd_, &outer);
    GetClientRect(hwnd_, &client);
    EXPECT_EQ(outer.left + kExtents.left, shown.left);
    EXPECT_EQ(outer.top + kExtents.top, shown.top);
    EXPECT_EQ(outer.right - kExtents.right, shown.right);
    EXPECT_EQ(outer.bottom - kExtents.bottom, shown.bottom);
    EXPECT_EQ(client.right, shown.right - shown.left);
    EXPECT_EQ(client.bottom, shown.bottom - shown.top);
  }
  size_t count(UINT msg) { return recording().count(msg, hwnd_); }
  HWND hwnd_ = nullptr;
  Window x_ = 0;
};

struct move_case {
  const char* name;
  bool from_display;  // the window manager moves it, else the program
  POINT by;
  SIZE grow;
  size_t moves, sizes;
};

class moves : public geometry, public ::testing::WithParamInterface<move_case> {};

TEST_P(moves, agree_from_either_side_with_one_move_and_one_size) {
  const move_case& c = GetParam();
  RECT before = x_place(x_);
  RECT after{before.left + c.by.x, before.top + c.by.y, before.right + c.by.x + c.grow.cx,
             before.bottom + c.by.y + c.grow.cy};
  if (c.from_display) {
    move_resize(x_, after);
  } else {
    RECT outer;
    GetWindowRect(hwnd_, &outer);
    SetWindowPos(hwnd_, nullptr, outer.left + c.by.x, outer.top + c.by.y, outer.right - outer.left + c.grow.cx,
                 outer.bottom - outer.top + c.grow.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  settle();
  RECT shown = x_place(x_);
  EXPECT_EQ(shown.left, after.left);
  EXPECT_EQ(shown.top, after.top);
  EXPECT_EQ(shown.right, after.right);
  EXPECT_EQ(shown.bottom, after.bottom);
  expect_agree();
  // The display shows the window's pixels as they are after the change.
  int w = shown.right - shown.left, h = shown.bottom - shown.top;
  EXPECT_EQ(differing_pixels(x_picture(x_), content_of(picture_of(hwnd_), kExtents, w, h), 0), 0);
  EXPECT_EQ(count(WM_MOVE), c.moves);
  EXPECT_EQ(count(WM_SIZE), c.sizes);
  EXPECT_EQ(count(WM_WINDOWPOSCHANGED), 1u);
}

INSTANTIATE_TEST_SUITE_P(windows, moves,
                         ::testing::Values(move_case{"program_moves", false, {30, 20}, {0, 0}, 1, 0},
                                           move_case{"program_sizes", false, {0, 0}, {50, -40}, 0, 1},
                                           move_case{"program_moves_and_sizes", false, {-20, 15}, {25, 35}, 1, 1},
                                           move_case{"display_moves", true, {30, 20}, {0, 0}, 1, 0},
                                           move_case{"display_sizes", true, {0, 0}, {50, -40}, 0, 1},
                                           move_case{"display_moves_and_sizes", true, {-20, 15}, {25, 35}, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(geometry, the_close_box_asks_the_window_to_close) {
  close_box(x_);
  settle();
  auto commands = recording().received(WM_SYSCOMMAND, hwnd_);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wparam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
  EXPECT_EQ(recording().received(WM_CLOSE, hwnd_).size(), 1u);
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_EQ(x_window(hwnd_), 0u);
}

TEST_F(geometry, hidden_and_shown_by_the_program) {
  ShowWindow(hwnd_, SW_HIDE);
  settle();
  EXPECT_FALSE(viewable(x_));
  ShowWindow(hwnd_, SW_SHOW);
  settle();
  EXPECT_TRUE(viewable(x_));
  expect_agree();
}

TEST_F(geometry, minimized_and_restored_by_the_window_manager) {
  RECT normal;
  GetWindowRect(hwnd_, &normal);
  XUnmapWindow(x(), x_);
  settle();
  EXPECT_TRUE(IsIconic(hwnd_));
  auto sizes = recording().received(WM_SIZE, hwnd_);
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back().wparam, static_cast<WPARAM>(SIZE_MINIMIZED));
  XMapWindow(x(), x_);
  settle();
  EXPECT_FALSE(IsIconic(hwnd_));
  RECT now;
  GetWindowRect(hwnd_, &now);
  EXPECT_EQ(now.left, normal.left);
  EXPECT_EQ(now.bottom, normal.bottom);
  EXPECT_TRUE(viewable(x_));
  expect_agree();
}

TEST_F(geometry, minimized_by_the_program_asks_the_window_manager_to_iconify) {
  XSelectInput(x(), DefaultRootWindow(x()), SubstructureNotifyMask);
  XSync(x(), False);
  ShowWindow(hwnd_, SW_MINIMIZE);
  settle();
  XSync(x(), False);
  bool asked = false;
  while (XPending(x())) {
    XEvent e;
    XNextEvent(x(), &e);
    if (e.type == ClientMessage && e.xclient.window == x_ && e.xclient.message_type == atom("WM_CHANGE_STATE"))
      asked = e.xclient.data.l[0] == IconicState;
  }
  EXPECT_TRUE(asked);
  ShowWindow(hwnd_, SW_RESTORE);
  settle();
  EXPECT_TRUE(viewable(x_));
  expect_agree();
}

TEST_F(geometry, maximized_by_the_window_manager) {
  RECT work{0, 0, 1280, 1024};
  RECT inside{work.left + kExtents.left, work.top + kExtents.top, work.right - kExtents.right, work.bottom - kExtents.bottom};
  set_maximized_state(x_, true);
  move_resize(x_, inside);
  settle();
  EXPECT_TRUE(IsZoomed(hwnd_));
  expect_agree();
  auto sizes = recording().received(WM_SIZE, hwnd_);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0].wparam, static_cast<WPARAM>(SIZE_MAXIMIZED));
  set_maximized_state(x_, false);
  move_resize(x_, RECT{200, 150, 500, 400});
  settle();
  EXPECT_FALSE(IsZoomed(hwnd_));
  expect_agree();
}

TEST_F(geometry, maximized_by_the_program_tells_the_window_manager) {
  XSelectInput(x(), DefaultRootWindow(x()), SubstructureNotifyMask);
  XSync(x(), False);
  ShowWindow(hwnd_, SW_MAXIMIZE);
  settle();
  XSync(x(), False);
  bool told = false;
  while (XPending(x())) {
    XEvent e;
    XNextEvent(x(), &e);
    if (e.type == ClientMessage && e.xclient.window == x_ && e.xclient.message_type == atom("_NET_WM_STATE"))
      told = e.xclient.data.l[0] == 1 && static_cast<Atom>(e.xclient.data.l[1]) == atom("_NET_WM_STATE_MAXIMIZED_VERT") &&
             static_cast<Atom>(e.xclient.data.l[2]) == atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  }
  EXPECT_TRUE(told);
  expect_agree();
}

}  // namespace
}  // namespace hbtest
