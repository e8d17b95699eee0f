// Repaints reach the display with nobody waiting for it: what a thread
// painted leaves when that thread waits for messages again, or a moment
// later when it goes on working instead.
#include <chrono>
#include <future>
#include <thread>

#include "display_kit.h"
#include "hb_waits.h"

// The X headers come after the test framework's, whose names they would take.
#include <X11/Xutil.h>

namespace hbtest {
namespace {

constexpr UINT kRepaint = WM_APP + 1;  // wParam: the new colour; lParam: 1 to go on working after
constexpr COLORREF kFirst = RGB(0, 128, 0), kSecond = RGB(0, 0, 200);

COLORREF g_fill = kFirst;              // the painter thread's own
std::shared_future<void> g_work_done;  // what a painter that goes on working waits for

LRESULT CALLBACK filled_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      HBRUSH brush = CreateSolidBrush(g_fill);
      FillRect(dc, &ps.rcPaint, brush);
      DeleteObject(brush);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case kRepaint:
      g_fill = static_cast<COLORREF>(wparam);
      InvalidateRect(hwnd, nullptr, FALSE);
      UpdateWindow(hwnd);
      // Busy elsewhere: no message is looked at.
      if (lparam) {
        EXPECT_TRUE(ready_within(g_work_done, kWaitMs, "the test's look at the display"));
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

struct painter_case {
  const char* name;
  bool goes_on_working;  // after the repaint, rather than waiting for messages
};

class painted_by : public presented, public ::testing::WithParamInterface<painter_case> {
 protected:
  // Whether the centre of the X window shows the colour, asking the display
  // until it does; false when it never comes (the bound only ends a failing
  // test, it times nothing).
  bool comes_to_show(Window w, COLORREF colour) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
      XImage* img = XGetImage(x(), w, 60, 40, 1, 1, AllPlanes, ZPixmap);
      if (!img) return false;
      unsigned long v = XGetPixel(img, 0, 0);
      XDestroyImage(img);
      if (RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF) == colour) return true;
    }
    return false;
  }
};

TEST_P(painted_by, a_repaint_reaches_the_display_with_no_sync) {
  std::promise<void> work_done;
  g_work_done = work_done.get_future().share();
  g_fill = kFirst;
  std::promise<HWND> made;
  std::thread painter([&] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = filled_proc;
    wc.lpszClassName = "HbFilled";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "HbFilled", "filled", WS_POPUP | WS_VISIBLE, 20, 20, 120, 80, nullptr, nullptr,
                             nullptr, nullptr);
    UpdateWindow(w);
    made.set_value(w);
    EXPECT_TRUE(pump_until_quit(kWaitMs, "the end of the painter's test"));
  });
  auto window = made.get_future();
  ASSERT_TRUE(ready_within(window, kWaitMs, "the painter's window"));
  HWND w = window.get();
  HbPresentSync();  // the X window is made; what shows in it comes unasked
  Window x = x_window(w);
  EXPECT_NE(x, 0u);
  if (x) {
    EXPECT_TRUE(comes_to_show(x, kFirst));
    PostMessageA(w, kRepaint, kSecond, GetParam().goes_on_working ? 1 : 0);
    EXPECT_TRUE(comes_to_show(x, kSecond));
  }
  work_done.set_value();
  PostMessageA(w, WM_CLOSE, 0, 0);
  painter.join();
}

INSTANTIATE_TEST_SUITE_P(pushes, painted_by,
                         ::testing::Values(painter_case{"a_thread_that_waits_for_messages", false},
                                           painter_case{"a_thread_that_goes_on_working", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hbtest
