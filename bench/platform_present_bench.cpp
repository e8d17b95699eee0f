// bench-libs: hb::present_testing X11::X11 X11::Xext
// Presenting on a private Xvfb, in one run: the push that follows the paint
// of a 1280 x 1024 window against a plain X client putting an image of the
// same size ("ratio", at most 1.5), and the push of a 100 x 20 repaint of
// that window against the full push ("ratio", at most 0.05: only the
// painted rectangles travel). Times run from the end of the window's
// drawing (its EndPaint) until the display has done the push. Each ratio
// compares medians of samples taken in turns with its baseline's, so that
// the other work of a shared machine weighs on both alike; the medians show
// as push_us and baseline_us.
// Beside them, for reading the ratios: painted_ratio compares the full push
// with a plain client that paints its image the same way before putting it
// (a thread that has just worked a while waits longer for the processor on
// a busy machine, whoever it puts for); floor_ratio is a plain client's
// 100 x 20 put against the full push, the part of the small push's ratio
// that the wait for the display alone takes.
#include <benchmark/benchmark.h>
#include <hb_testing.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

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

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}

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
  // Paints the image as the window paints itself (into memory of its own,
  // then into the shared image), then puts it whole.
  double paint_and_put() {
    RECT all{0, 0, kWidth, kHeight};
    FillRect(paint_.dc, &all, pattern_brush());
    std::memcpy(img_->data, paint_.bits, static_cast<size_t>(kWidth) * kHeight * 4);
    return put();
  }

 private:
  Display* d_ = nullptr;
  Window w_ = 0;
  XShmSegmentInfo shm_{};
  XImage* img_ = nullptr;
  GC gc_ = nullptr;
  struct painted_memory {
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    painted_memory() {
      BITMAPINFO bi{};
      bi.bmiHeader.biSize = sizeof bi.bmiHeader;
      bi.bmiHeader.biWidth = kWidth;
      bi.bmiHeader.biHeight = -kHeight;
      bi.bmiHeader.biPlanes = 1;
      bi.bmiHeader.biBitCount = 32;
      bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
      SelectObject(dc, bitmap);
    }
    ~painted_memory() {
      DeleteDC(dc);
      DeleteObject(bitmap);
    }
    painted_memory(const painted_memory&) = delete;
    painted_memory& operator=(const painted_memory&) = delete;
  } paint_;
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

void BM_FullPushAfterPaint(benchmark::State& state) {
  plain_client plain;
  if (!plain.ok()) return state.SkipWithError("no display");
  HWND w = make_painted_window();
  std::vector<double> pushes, puts, painted_puts;
  for (auto _ : state) {
    pushes.push_back(push_after_paint(w, nullptr));
    state.SetIterationTime(pushes.back());
    puts.push_back(plain.put());
    painted_puts.push_back(plain.paint_and_put());
  }
  state.counters["ratio"] = median(pushes) / median(puts);
  state.counters["push_us"] = median(pushes) * 1e6;
  state.counters["baseline_us"] = median(puts) * 1e6;
  state.counters["painted_ratio"] = median(pushes) / median(painted_puts);
  DestroyWindow(w);
  HbPumpMessages();
}
BENCHMARK(BM_FullPushAfterPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SmallRepaintPush(benchmark::State& state) {
  plain_client plain;
  if (!plain.ok()) return state.SkipWithError("no display");
  HWND w = make_painted_window();
  RECT small{600, 500, 700, 520};
  std::vector<double> pushes, full_pushes, plain_small_puts;
  for (auto _ : state) {
    pushes.push_back(push_after_paint(w, &small));
    state.SetIterationTime(pushes.back());
    full_pushes.push_back(push_after_paint(w, nullptr));
    plain_small_puts.push_back(plain.put(small));
  }
  state.counters["ratio"] = median(pushes) / median(full_pushes);
  state.counters["push_us"] = median(pushes) * 1e6;
  state.counters["baseline_us"] = median(full_pushes) * 1e6;
  state.counters["floor_ratio"] = median(plain_small_puts) / median(full_pushes);
  DestroyWindow(w);
  HbPumpMessages();
}
BENCHMARK(BM_SmallRepaintPush)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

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
