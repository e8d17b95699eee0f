// The frame on an X display: it shows as an X window, a click on a console tree item opens that
// node's view, and every start shows it at its saved place, also under a window manager.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <vector>

#include "frame_fixture.h"
#include "hb_pictures.h"
#include "private_display.h"
#include "private_window_manager.h"

namespace viewertest {
namespace {

class Presented : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    display = std::make_unique<hbtest::private_display>(1024, 768);
    ASSERT_TRUE(display->ok()) << display->why();
    dpy = XOpenDisplay(display->name().c_str());
    ASSERT_NE(dpy, nullptr);
    ASSERT_TRUE(HbPresentStart(display->name().c_str()));
  }
  void TearDown() override {
    FrameTest::TearDown();
    HbPumpMessages();
    HbPresentStop();
    if (dpy) XCloseDisplay(dpy);
    display.reset();
  }
  // Runs the display's events and the queue until both rest.
  void settle() {
    XSync(dpy, False);
    for (int round = 0; round < 100; ++round)
      if (HbPresentSync() == 0 && HbPumpMessages() == 0) return;
    ADD_FAILURE() << "the display and the queue never came to rest";
  }
  // The X window that shows a layer window.
  Window x_window(HWND hwnd) { return hbtest::window_showing(dpy, reinterpret_cast<uintptr_t>(hwnd)); }
  void click(Window w, int x, int y) {
    int root_x = 0, root_y = 0;
    Window child;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), x, y, &root_x, &root_y, &child);
    for (bool down : {true, false}) {
      XEvent e{};
      e.xbutton.type = down ? ButtonPress : ButtonRelease;
      e.xbutton.window = w;
      e.xbutton.root = DefaultRootWindow(dpy);
      e.xbutton.time = CurrentTime;
      e.xbutton.x = x, e.xbutton.y = y, e.xbutton.x_root = root_x, e.xbutton.y_root = root_y;
      e.xbutton.button = Button1;
      e.xbutton.same_screen = True;
      XSendEvent(dpy, w, False, down ? ButtonPressMask : ButtonReleaseMask, &e);
    }
  }

  // The frame's menu bar as the display shows it, and as the frame draws
  // it when it is repainted whole: one value a pixel, rows top down. The X
  // window shows the frame without the layer's caption and borders.
  std::vector<unsigned long> menu_bar_on_display(Window shown) {
    RECT placed{};
    GetWindowRect(frame->window, &placed);
    POINT client{0, 0};
    ClientToScreen(frame->window, &client);
    XWindowAttributes a{};
    XGetWindowAttributes(dpy, shown, &a);
    const int border = (placed.right - placed.left - a.width) / 2;
    const int top = placed.bottom - placed.top - a.height - border;
    const int bar_bottom = client.y - placed.top - top, bar_height = GetSystemMetrics(SM_CYMENU);
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(dpy, shown, 0, bar_bottom - bar_height, static_cast<unsigned>(a.width),
                              static_cast<unsigned>(bar_height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < bar_height; ++y)
      for (int x = 0; x < a.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }
  // Opens the frame at the place its settings saved, as the program does.
  void open_saved_frame() {
    frame = std::make_unique<main_frame>();
    frame->state().read();
    ASSERT_TRUE(frame->create(WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, frame->state().rect(),
                              "Viewer", nullptr, nullptr, frame_class_name));
    ShowWindow(frame->window, SW_SHOWNORMAL);
    settle();
  }
  // Where an X window lies on the screen.
  RECT x_place(Window w) {
    const hbtest::screen_place p = hbtest::place_on_screen(dpy, w);
    return RECT{p.left, p.top, p.right, p.bottom};
  }
  // A window manager's part: the frame it draws round a window.
  void set_frame_extents(Window w, const RECT& f) {
    long v[4] = {f.left, f.right, f.top, f.bottom};
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(v), 4);
    settle();
  }

  std::vector<unsigned long> menu_bar_drawn(Window shown) {
    RedrawWindow(frame->window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    settle();
    return menu_bar_on_display(shown);
  }

  std::unique_ptr<hbtest::private_display> display;
  Display* dpy = nullptr;
};

TEST_F(Presented, FrameShowsAsAnXWindowAndAClickOnATreeItemOpensItsView) {
  use_recording();
  create_frame(700, 500);
  settle();
  Window shown = x_window(frame->window);
  ASSERT_NE(shown, 0u);
  XWindowAttributes attributes{};
  ASSERT_TRUE(XGetWindowAttributes(dpy, shown, &attributes));
  EXPECT_EQ(attributes.map_state, IsViewable);
  HTREEITEM alerts = item("Alerts");
  ASSERT_NE(alerts, nullptr);
  RECT text{};
  ASSERT_TRUE(TreeView_GetItemRect(frame->console_tree(), alerts, &text, TRUE));
  POINT at{(text.left + text.right) / 2, (text.top + text.bottom) / 2};
  ClientToScreen(frame->console_tree(), &at);
  RECT placed{};
  GetWindowRect(frame->window, &placed);
  clear_calls();
  click(shown, at.x - placed.left, at.y - placed.top);
  settle();
  EXPECT_EQ(TreeView_GetSelection(frame->console_tree()), alerts);
  HbClockAdvance(600);
  settle();
  EXPECT_EQ(frame->open_item(), alerts);
  EXPECT_TRUE(called("attach RecAlerts"));
}

TEST_F(Presented, AViewsMergedMenuShowsOnTheDisplayAtOnce) {
  use_hb_log();
  use_harbelt();
  run_harbelt({"--count", "3", "--rate", "100000000"});
  create_frame(700, 500);
  settle();
  Window shown = x_window(frame->window);
  ASSERT_NE(shown, 0u);
  const std::vector<unsigned long> base = menu_bar_on_display(shown);
  HTREEITEM connections = item("Connections");
  ASSERT_NE(connections, nullptr);
  select(connections);
  HbClockAdvance(600);
  settle();
  ASSERT_EQ(frame->open_item(), connections);
  ASSERT_NE(GetMenu(frame->window), frame->base_menu());
  // The view's titles are on the display before anything else repaints the frame.
  const std::vector<unsigned long> merged = menu_bar_on_display(shown);
  EXPECT_FALSE(merged == base);
  EXPECT_TRUE(merged == menu_bar_drawn(shown));
}

struct placement_case {
  const char* name;
  bool framed;   // a window manager draws a frame round the window and tells it
  RECT extents;  // that frame
  bool twm;      // twm runs, whose frame is measured
};

std::string rect_text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
         std::to_string(r.bottom - r.top);
}

class SavedPlace : public Presented, public ::testing::WithParamInterface<placement_case> {
 protected:
  void SetUp() override {
    Presented::SetUp();
    if (!GetParam().twm) return;
    manager = std::make_unique<hbtest::private_window_manager>(display->name());
    ASSERT_TRUE(manager->ok()) << manager->why();
  }
  void TearDown() override {
    manager.reset();
    Presented::TearDown();
  }
  // Runs the display, the queue and the window manager until the frame's
  // window rectangle is the one wanted, for at most a while.
  void settle_at(const RECT& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      settle();
      if (!manager) return;
      ASSERT_TRUE(manager->sync());
      settle();
      RECT outer{};
      GetWindowRect(frame->window, &outer);
      if (rect_text(outer) == rect_text(wanted) || std::chrono::steady_clock::now() > deadline) return;
    }
  }
  // The frame round the X window: told, or as twm drew it.
  RECT extents_of(Window shown) {
    if (GetParam().framed) set_frame_extents(shown, GetParam().extents);
    if (!manager) return GetParam().extents;
    const hbtest::screen_place outer = hbtest::frame_on_screen(dpy, shown);
    const RECT inner = x_place(shown);
    return RECT{inner.left - outer.left, inner.top - outer.top, outer.right - inner.right, outer.bottom - inner.bottom};
  }
  std::unique_ptr<hbtest::private_window_manager> manager;
};

// Every start shows the frame at the window rectangle the last one saved:
// moved and sized once by the display, it stays there start after start.
// Under twm its frame, title bar and all, lies there too.
TEST_P(SavedPlace, EveryStartShowsTheFrameWhereTheLastOneSavedIt) {
  use_recording();
  const std::string ini = folder + "hb_viewer.ini";
  WritePrivateProfileStringA("State", "Position", "20, 20, 700, 500, 0", ini.c_str());
  RECT saved{20, 20, 720, 520};
  for (int start = 0; start < 6; ++start) {
    open_saved_frame();
    settle_at(saved);
    Window shown = x_window(frame->window);
    ASSERT_NE(shown, 0u);
    const RECT e = extents_of(shown);
    const RECT inner{saved.left + e.left, saved.top + e.top, saved.right - e.right, saved.bottom - e.bottom};
    RECT outer{};
    GetWindowRect(frame->window, &outer);
    EXPECT_EQ(rect_text(outer), rect_text(saved)) << "start " << start;
    EXPECT_EQ(rect_text(x_place(shown)), rect_text(inner)) << "start " << start;
    if (manager) {
      const hbtest::screen_place f = hbtest::frame_on_screen(dpy, shown);
      EXPECT_EQ(rect_text(RECT{f.left, f.top, f.right, f.bottom}), rect_text(saved)) << "start " << start;
      EXPECT_GT(e.top, e.left) << "twm's title bar";
    }
    if (start == 0) {
      // The person moves and sizes it on the display.
      XMoveResizeWindow(dpy, shown, inner.left + 30, inner.top + 40, 640, 420);
      saved = RECT{saved.left + 30, saved.top + 40, saved.left + 30 + 640 + e.left + e.right,
                   saved.top + 40 + 420 + e.top + e.bottom};
      settle_at(saved);
      GetWindowRect(frame->window, &outer);
      EXPECT_EQ(rect_text(outer), rect_text(saved));
    }
    destroy_frame();
    settle();
    char position[100] = {};
    GetPrivateProfileStringA("State", "Position", "", position, sizeof position, ini.c_str());
    EXPECT_EQ(std::string(position), std::to_string(saved.left) + ", " + std::to_string(saved.top) + ", " +
                                         std::to_string(saved.right - saved.left) + ", " +
                                         std::to_string(saved.bottom - saved.top) + ", 0")
        << "start " << start;
  }
}

INSTANTIATE_TEST_SUITE_P(display, SavedPlace,
                         ::testing::Values(placement_case{"without_window_manager", false, {0, 0, 0, 0}, false},
                                           placement_case{"with_window_manager", true, {3, 24, 3, 3}, false},
                                           placement_case{"under_twm", false, {0, 0, 0, 0}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace viewertest
