// bench-libs: hb::present_testing X11::X11 X11::Xext
// Presenting on a private Xvfb, in one run, each against a plain X client
// putting the same area the same way (a shared-memory image when the
// server offers it, then a round trip until the display has done it):
// - the push that follows the paint of a 1280 x 1024 window, against the
//   plain client's put of the whole image (ratio at most 1.5);
// - the push of a 100 x 20 repaint of that window, against the plain
//   client's put of those 100 x 20 pixels (ratio at most 1.5).
// A push is timed from the end of the window's drawing (its EndPaint) until
// the display has done it; the plain client's put is timed the same way,
// after the same drawing into memory no display shows. A whole window's
// drawing keeps the display idle for milliseconds, and a put that follows
// such a pause costs the display far more than one that follows another
// put at once; both sides meet the pause. The plain client's puts back to
// back are reported too (bare_put_us, ratio_to_bare_put).
#include <benchmark/benchmark.h>
#include <hb_testing.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "bench_blocks.h"
#include "bench_root.h"
#include "private_display.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

constexpr int kWidth = 1280, kHeight = 1024;
hbtest::private_display* g_display = nullptr;

using clock_type = std::chrono::steady_clock;
clock_type::time_point g_painted;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

HBRUSH pattern_brush() {
  static HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(40, 90, 160));
  return brush;
}

// The window's drawing done again into memory that no display shows, ahead
// of each of the plain client's puts.
class painter {
 public:
  painter() {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = kWidth;
    bi.bmiHeader.biHeight = -kHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
  }
  ~painter() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  painter(const painter&) = delete;
  painter& operator=(const painter&) = delete;
  void paint(const RECT& area) { FillRect(dc_, &area, pattern_brush()); }
 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// A plain X client: one window beside the presented ones (the screen is two
// windows wide, so neither hides the other), one image in shared memory,
// put whole.
class plain_client {
 public:
  plain_client() {
    d_ = XOpenDisplay(g_display->name().c_str());
    if (!d_) return;
    int screen = DefaultScreen(d_);
    XSetWindowAttributes a{};
    a.override_redirect = True;
    w_ = XCreateWindow(d_, RootWindow(d_, screen), kWidth, 0, kWidth, kHeight, 0, CopyFromParent, InputOutput,
                       CopyFromParent, CWOverrideRedirect, &a);
    XMapRaised(d_, w_);
    img_ = XShmCreateImage(d_, DefaultVisual(d_, screen), static_cast<unsigned>(DefaultDepth(d_, screen)), ZPixmap,
                           nullptr, &shm_, kWidth, kHeight);
    shm_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img_->bytes_per_line) * kHeight, IPC_CREAT | 0600);
    shm_.shmaddr = img_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
    XShmAttach(d_, &shm_);
    XSync(d_, False);
    shmctl(shm_.shmid, IPC_RMID, nullptr);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        reinterpret_cast<uint32_t*>(img_->data + static_cast<size_t>(y) * img_->bytes_per_line)[x] =
            static_cast<uint32_t>((x * 5) ^ (y * 3)) & 0xFFFFFF;
    gc_ = XCreateGC(d_, w_, 0, nullptr);
  }
  ~plain_client() {
    if (!d_) return;
    XShmDetach(d_, &shm_);
    XSync(d_, False);
    shmdt(shm_.shmaddr);
    img_->data = nullptr;
    XDestroyImage(img_);
    XFreeGC(d_, gc_);
    XDestroyWindow(d_, w_);
    XCloseDisplay(d_);
  }
  plain_client(const plain_client&) = delete;
  plain_client& operator=(const plain_client&) = delete;
  bool ok() const { return d_ != nullptr; }
  // One put of the area of the image (all of it by default), until the
  // display has done it.
  double put(RECT area = RECT{0, 0, kWidth, kHeight}) {
    auto start = clock_type::now();
    XShmPutImage(d_, w_, gc_, img_, area.left, area.top, area.left, area.top,
                 static_cast<unsigned>(area.right - area.left), static_cast<unsigned>(area.bottom - area.top), False);
    XSync(d_, False);
    return seconds_since(start);
  }
 private:
  Display* d_ = nullptr;
  Window w_ = 0;
  XShmSegmentInfo shm_{};
  XImage* img_ = nullptr;
  GC gc_ = nullptr;
};

void BM_PlainClientPut(benchmark::State& state) {
  plain_client plain;
  if (!plain.ok()) return state.SkipWithError("no display");
  for (auto _ : state) state.SetIterationTime(plain.put());
}
BENCHMARK(BM_PlainClientPut)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// The window paints its update area with a pattern brush; the push starts
// when its drawing ends.
LRESULT CALLBACK painted_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  FillRect(dc, &ps.rcPaint, pattern_brush());
  g_painted = clock_type::now();
  EndPaint(hwnd, &ps);
  return 0;
}

HWND make_painted_window() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = painted_proc;
  wc.lpszClassName = "HbBenchPainted";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "HbBenchPainted", "painted", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr,
                           nullptr, nullptr, nullptr);
  HbPumpMessages();
  HbPresentSync();
  HbPumpMessages();
  return w;
}

// Repaints an area of the window (all of it: null) and waits for the
// display to have it.
double push_after_paint(HWND w, const RECT* area) {
  InvalidateRect(w, area, FALSE);
  UpdateWindow(w);
  HbPresentSync();
  return seconds_since(g_painted);
}

// Blocks of pushes alternate with blocks of the plain client's puts of the
// same area, each after the same drawing, and with blocks of its puts back
// to back; the best block of each side counts.
constexpr int kRounds = 40;

void compare_pushes(benchmark::State& state, const RECT* area, int per_block) {
  plain_client plain;
  if (!plain.ok()) return state.SkipWithError("no display");
  painter drawing;
  HWND w = make_painted_window();
  const RECT plain_area = area ? *area : RECT{0, 0, kWidth, kHeight};
  std::array<double, 3> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<3>(kRounds, {[&] {
                                               double t = 0;
                                               for (int i = 0; i < per_block; ++i) t += push_after_paint(w, area);
                                               return t;
                                             },
                                             [&] {
                                               double t = 0;
                                               for (int i = 0; i < per_block; ++i) {
                                                 drawing.paint(plain_area);
                                                 t += plain.put(plain_area);
                                               }
                                               return t;
                                             },
                                             [&] {
                                               double t = 0;
                                               for (int i = 0; i < per_block; ++i) t += plain.put(plain_area);
                                               return t;
                                             }});
    state.SetIterationTime(best[0] / per_block);
  }
  state.counters["push_us"] = best[0] / per_block * 1e6;
  state.counters["bare_put_us"] = best[2] / per_block * 1e6;
  state.counters["ratio_to_bare_put"] = best[0] / best[2];
  benchblocks::report(state, best[0] / best[1], "baseline_us", best[1] / per_block * 1e6, 1.5);
  DestroyWindow(w);
  HbPumpMessages();
}

void BM_FullPushAfterPaint(benchmark::State& state) { compare_pushes(state, nullptr, 2); }
BENCHMARK(BM_FullPushAfterPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

void BM_SmallRepaintPush(benchmark::State& state) {
  const RECT small{600, 500, 700, 520};
  compare_pushes(state, &small, 20);
}
BENCHMARK(BM_SmallRepaintPush)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  // Two windows wide: the plain client's window lies beside the presented one.
  hbtest::private_display display(2 * kWidth, kHeight);
  if (!display.ok() || !HbPresentStart(display.name().c_str())) return 1;
  g_display = &display;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  HbPresentStop();
  return 0;
}
