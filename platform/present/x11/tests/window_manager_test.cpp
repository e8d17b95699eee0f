// Windows on a screen with a real window manager (twm) and without one: a
// window's place is its frame's outer corner, so the frame lies where the
// layer has the window rectangle, title bar and all, shown again or moved.
#include <chrono>
#include <memory>

#include "display_kit.h"
#include "hb_recording.h"
#include "private_window_manager.h"

// The X headers come after the test framework's, whose names they would take.
#include <X11/Xutil.h>

namespace hbtest {
namespace {

struct placement_case {
  const char* name;
  bool managed;  // twm runs
  DWORD style;
  RECT place;  // the window rectangle the program gives
  bool owned;  // by a window shown elsewhere, as a dialog is
};

class placed : public presented, public ::testing::WithParamInterface<placement_case> {
 protected:
  void SetUp() override {
    presented::SetUp();
    if (!GetParam().managed) return;
    manager_ = std::make_unique<private_window_manager>(display_->name());
    ASSERT_TRUE(manager_->ok()) << manager_->why();
  }
  void TearDown() override {
    manager_.reset();
    presented::TearDown();
  }

  HWND show_window(const RECT& at) {
    const placement_case& c = GetParam();
    HWND owner = nullptr;
    if (c.owned) {
      owner = make_window(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, "Owner", 600, 500, 300, 200);
      settle();
    }
    HWND hwnd = make_window(c.style, owner, 0, "Placed", at.left, at.top, at.right - at.left, at.bottom - at.top,
                            kRecordingParentClass);
    make_control(hwnd, "BUTTON", "Inside", BS_PUSHBUTTON, 1, 10, 10, 100, 26);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
  }

  // The frame on the screen is the window rectangle, and the X window the
  // client area within it.
  ::testing::AssertionResult agrees(HWND hwnd, Window x) {
    RECT outer{}, client{};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &client);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const screen_place frame = frame_on_screen(this->x(), x);
    const RECT shown = x_place(x);
    const RECT framed{frame.left, frame.top, frame.right, frame.bottom};
    if (same(framed, outer) && same(shown, client)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << text(framed) << " for the window rectangle " << text(outer)
                                         << ", X window " << text(shown) << " for the client area " << text(client);
  }
  static bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
  }
  static std::string text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
  }

  // Runs the display, the queue and the window manager until the window
  // shows where the layer has it, for at most a while.
  ::testing::AssertionResult shows_as_placed(HWND hwnd) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      settle();
      if (manager_ && !manager_->sync()) return ::testing::AssertionFailure() << "twm does not answer";
      settle();
      const Window x = x_window(hwnd);
      if (!x) return ::testing::AssertionFailure() << "no X window";
      ::testing::AssertionResult result = agrees(hwnd, x);
      if (result || std::chrono::steady_clock::now() > deadline) return result;
    }
  }

  // What the screen shows of its top left.
  picture screen_corner() {
    constexpr int kWidth = 480, kHeight = 360;
    XImage* image = XGetImage(x(), DefaultRootWindow(x()), 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image) return {};
    picture out(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const unsigned long v = XGetPixel(image, x, y);
        out.set_pixel(x, y, RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
      }
    XDestroyImage(image);
    return out;
  }

  std::unique_ptr<private_window_manager> manager_;
};

TEST_P(placed, the_frame_lies_where_the_window_is_placed) {
  const placement_case& c = GetParam();
  HWND hwnd = show_window(c.place);
  ASSERT_TRUE(shows_as_placed(hwnd));
  RECT outer{};
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(outer.left, c.place.left);
  EXPECT_EQ(outer.top, c.place.top);
  EXPECT_TRUE(matches_picture(screen_corner(), std::string("placed_") + c.name));

  // Shown again, it comes back to its place.
  ShowWindow(hwnd, SW_HIDE);
  settle();
  if (manager_) {
    ASSERT_TRUE(manager_->sync());
  }
  ShowWindow(hwnd, SW_SHOW);
  EXPECT_TRUE(shows_as_placed(hwnd));
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(outer.left, c.place.left);
  EXPECT_EQ(outer.top, c.place.top);

  // Moved by the program, its frame goes where it asks.
  SetWindowPos(hwnd, nullptr, 100, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(shows_as_placed(hwnd));
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(outer.left, 100);
  EXPECT_EQ(outer.top, 80);
  DestroyWindow(hwnd);
}

constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;

INSTANTIATE_TEST_SUITE_P(
    windows, placed,
    ::testing::Values(
        placement_case{"frame_at_the_corner_under_twm", true, WS_OVERLAPPEDWINDOW, {0, 0, 400, 300}, false},
        placement_case{"dialog_at_20_20_under_twm", true, kDialogStyle, {20, 20, 320, 220}, true},
        placement_case{"frame_at_the_corner_bare", false, WS_OVERLAPPEDWINDOW, {0, 0, 400, 300}, false},
        placement_case{"dialog_at_20_20_bare", false, kDialogStyle, {20, 20, 320, 220}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hbtest
