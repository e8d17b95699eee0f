// Windows on the display: what shows, pixel for pixel; titles; moves and
// sizes from either side; closing; hiding, minimizing and maximizing.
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
