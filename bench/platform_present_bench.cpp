// bench-libs: hb::present_testing X11::X11 X11::Xext
// Presenting on a private Xvfb, in one run: the push that follows the paint
// of a 1280 x 1024 window against a plain X client putting an image of the
// same size ("ratio", at most 1.5), and the push of a 100 x 20 repaint of
// that window against the full push ("ratio", at most 0.05: only the
// painted rectangles travel). Times run from the end of the window's
// drawing (its EndPaint) until the display has done the push.
#include <benchmark/benchmark.h>
#include <hb_testing.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <memory>

#include "bench_root.h"
#include "private_display.h"

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

constexpr int kWidth = 1280, kHeight = 1024;
hbtest::private_display* g_display = nullptr;
double g_plain_us = 0, g_full_us = 0;

using clock_type = std::chrono::steady_clock;
clock_type::time_point g_painted;

// A plain X client: one window, one image in shared memory, put whole.
void BM_PlainClientPut(benchmark::State& state) {
  Display* d = XOpenDisplay(g_display->name().c_str());
  if (!d) return state.SkipWithError("no display");
  int screen = DefaultScreen(d);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  Window w = XCreateWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0, CopyFromParent, InputOutput,
                           CopyFromParent, CWOverrideRedirect, &a);
  XMapRaised(d, w);
  XShmSegmentInfo shm{};
  XImage* img = XShmCreateImage(d, DefaultVisual(d, screen), static_cast<unsigned>(DefaultDepth(d, screen)), ZPixmap,
                                nullptr, &shm, kWidth, kHeight);
  shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(img->bytes_per_line) * kHeight, IPC_CREAT | 0600);
  shm.shmaddr = img->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
  XShmAttach(d, &shm);
  XSync(d, False);
  shmctl(shm.shmid, IPC_RMID, nullptr);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      reinterpret_cast<uint32_t*>(img->data + static_cast<size_t>(y) * img->bytes_per_line)[x] =
          static_cast<uint32_t>((x * 5) ^ (y * 3)) & 0xFFFFFF;
  GC gc = XCreateGC(d, w, 0, nullptr);
  double total = 0;
  for (auto _ : state) {
    auto start = clock_type::now();
    XShmPutImage(d, w, gc, img, 0, 0, 0, 0, kWidth, kHeight, False);
    XSync(d, False);
    double s = std::chrono::duration<double>(clock_type::now() - start).count();
    state.SetIterationTime(s);
    total += s;
  }
  g_plain_us = total * 1e6 / static_cast<double>(state.iterations());
  XShmDetach(d, &shm);
  XSync(d, False);
  shmdt(shm.shmaddr);
  img->data = nullptr;
  XDestroyImage(img);
  XFreeGC(d, gc);
  XDestroyWindow(d, w);
  XCloseDisplay(d);
}
BENCHMARK(BM_PlainClientPut)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// The window paints its update area with a pattern brush; the push starts
// when its drawing ends.
LRESULT CALLBACK painted_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg != WM_PAINT) return DefWindowProcA(hwnd, msg, wparam, lparam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  static HBRUSH brush = CreateHatchBrush(HS_DIAGCROSS, RGB(40, 90, 160));
  FillRect(dc, &ps.rcPaint, brush);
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

// Repaints an area of the window and waits for the display to have it.
double push_after_paint(HWND w, const RECT* area) {
  InvalidateRect(w, area, FALSE);
  UpdateWindow(w);
  HbPresentSync();
  return std::chrono::duration<double>(clock_type::now() - g_painted).count();
}

void BM_FullPushAfterPaint(benchmark::State& state) {
  HWND w = make_painted_window();
  double total = 0;
  for (auto _ : state) {
    double s = push_after_paint(w, nullptr);
    state.SetIterationTime(s);
    total += s;
  }
  g_full_us = total * 1e6 / static_cast<double>(state.iterations());
  if (g_plain_us > 0) state.counters["ratio"] = g_full_us / g_plain_us;
  DestroyWindow(w);
  HbPumpMessages();
}
BENCHMARK(BM_FullPushAfterPaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

void BM_SmallRepaintPush(benchmark::State& state) {
  HWND w = make_painted_window();
  RECT small{600, 500, 700, 520};
  double total = 0;
  for (auto _ : state) {
    double s = push_after_paint(w, &small);
    state.SetIterationTime(s);
    total += s;
  }
  double us = total * 1e6 / static_cast<double>(state.iterations());
  if (g_full_us > 0) state.counters["ratio"] = us / g_full_us;
  DestroyWindow(w);
  HbPumpMessages();
}
BENCHMARK(BM_SmallRepaintPush)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  hbtest::private_display display(kWidth, kHeight);
  if (!display.ok() || !HbPresentStart(display.name().c_str())) return 1;
  g_display = &display;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  HbPresentStop();
  return 0;
}
