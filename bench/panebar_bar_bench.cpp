// bench-libs: panebar_core
// The side bar window: one animation tick of a browser-sized bar, and a
// relayout of a long column, each against plain GDI work that the same
// tick or layout needs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bar/library.h"
#include "bar/panebar_cont.h"
#include "bench_root.h"
#include "interfaces/panebar.h"
#include "panes/button_font.h"
#include "style/explorer_bar_info.h"

namespace {

constexpr int kWidth = 204, kHeight = 700;
// Callers index this list by button number, so a toolbar can have at most seven buttons.
const char* const kTexts[] = {"Block ads",  "Show blocked", "Trash can", "Block by keyword",
                              "Allow site", "Options",      "Help"};

// Makes test pictures of four bytes per pixel. The fourth byte is 0 for pixels 0, 7, 14 and so on
// and 255 for the others, so drawing meets both kinds.
std::unique_ptr<alpha_image_list> images(int size, int count) {
  auto list = alpha_image_list::create(size, size, count, 1);
  list->count = count;
  for (size_t i = 0; i < list->pixels.size(); i += 4) {
    list->pixels[i] = static_cast<unsigned char>(i);
    list->pixels[i + 1] = 120;
    list->pixels[i + 2] = 40;
    list->pixels[i + 3] = (i / 4) % 7 ? 255 : 0;
  }
  return list;
}

// A side bar of kWidth x height in a popup parent, started once per process.
struct bar_window {
  HWND parent = nullptr, bar = nullptr;
  explicit bar_window(int height) {
    static bool started = [] {
      panebar_attach(GetModuleHandleA(nullptr));
      return true;
    }();
    (void)started;
    // A second bar_window registers the same class again; that call fails, and the window is made
    // from the first registration.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "panebar_bench_parent";
    RegisterClassA(&wc);
    parent = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, height,
                             nullptr, nullptr, wc.hInstance, nullptr);
    bar = CreateWindowExA(0, PANEBAR_CLASS, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, kWidth,
                          height, parent, nullptr, wc.hInstance, nullptr);
    panebar_metrics m{};
    m.mask = METRICS_WIDTH;
    m.width = kWidth;
    SendMessageA(bar, PANEBAR_SET_METRICS, reinterpret_cast<WPARAM>(&m), 0);
  }
  // Destroying the parent destroys the bar with it, as the bar is its child.
  ~bar_window() { DestroyWindow(parent); }
  // Returns the bar's answer to the insert, which later messages pass back as the pane's handle.
  // The mask always includes the height, so a caller that gives none sends 0.
  WPARAM insert(int type, int state, int height = 0) {
    panebar_pane_info info{PANE_INFO_TYPE | PANE_INFO_TEXT | PANE_INFO_STATE | PANE_INFO_HEIGHT,
                           type, const_cast<char*>("Pane"), 0, 0, state, height};
    return static_cast<WPARAM>(SendMessageA(bar, PANEBAR_INSERT_PANE, 0, reinterpret_cast<LPARAM>(&info)));
  }
  void toolbar(int buttons) {
    const WPARAM pane = insert(1, 0);
    auto list = images(16, 7);
    // The record points into this list's pixels. SendMessageA returns only when the bar has
    // handled the message, so both live through the call.
    panebar_image_list record{16, 16, 7, 1, 7, list->pixels.data()};
    panebar_pane_data data{PANE_DATA_IMAGES, &record, 0};
    SendMessageA(bar, PANEBAR_SET_PANE_DATA, pane, reinterpret_cast<LPARAM>(&data));
    for (int i = 0; i < buttons; ++i) {
      panebar_button_info b{};
      b.mask = BUTTON_INFO_ID | BUTTON_INFO_TEXT | BUTTON_INFO_IMAGE;
      // Command ids run from 100 to 106 for seven buttons and repeat in every toolbar.
      b.command_id = 100 + i;
      b.text = const_cast<char*>(kTexts[i]);
      b.image = i;
      SendMessageA(bar, PANEBAR_ADD_BUTTON, pane, reinterpret_cast<LPARAM>(&b));
    }
  }
  // Takes no window handle, so it relies on this window's bar being the current container.
  panebar_cont* cont() const { return current_container(); }
  // Runs the animation to its end by sending the timer message directly, with no wait for a real
  // timer. Returns at once when nothing is moving.
  void settle() {
    while (cont()->animating) SendMessageA(bar, WM_TIMER, PANEBAR_ANIMATION_TIMER, 0);
  }
};

// The plain window's work for one tick: the set-rect's measuring at the
// timer, then the whole picture at WM_PAINT.
struct plain_tick {
  // Two rows of seven buttons and a body faded halfway stand for the same three panes that
  // BM_TickSideBar sets up.
  std::unique_ptr<alpha_image_list> buttons = images(16, 7);
  double slide = 0.5;
  int rows[2] = {7, 7};
};

void paint_plain(HWND hwnd, plain_tick& t) {
  PAINTSTRUCT ps;
  // BeginPaint also marks the window as painted; without it Windows would keep sending WM_PAINT.
  HDC dc = BeginPaint(hwnd, &ps);
  BITMAPINFO info{};
  // A positive height makes the rows run bottom-up: the first row in memory is the lowest on
  // screen.
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP frame = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old_frame = SelectObject(mem, frame);
  SetBkMode(mem, TRANSPARENT);
  // The gradient: one row built, copied into a second DIB, blitted.
  const int stride = (kWidth * 3 + 3) & ~3;
  // DIB rows are padded to a multiple of 4 bytes. Here 204 * 3 = 612 needs no padding, but another
  // width may.
  std::vector<uint8_t> row(stride);
  // The grey runs from 200 at the left edge over 220 at x = 102 to 239 at x = 203.
  for (int x = 0; x < kWidth; ++x)
    for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>(200 + 40 * x / kWidth);
  void* gradient_bits = nullptr;
  HBITMAP gradient = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &gradient_bits, nullptr, 0);
  for (int y = 0; y < kHeight; ++y)
    std::memcpy(static_cast<uint8_t*>(gradient_bits) + size_t(y) * stride, row.data(), stride);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old_source = SelectObject(source, gradient);
  BitBlt(mem, 0, 0, kWidth, kHeight, source, 0, 0, SRCCOPY);
  // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first. The
  // bodies and the frame below keep the same order.
  SelectObject(source, old_source);
  DeleteDC(source);
  DeleteObject(gradient);
  // Three bodies: two toolbars, the sliding one blended with the frame.
  LOGFONTA lf{};
  // A negative height asks for characters of 11 pixels rather than a line cell of 11.
  lf.lfHeight = -11;
  std::strcpy(lf.lfFaceName, "Tahoma");
  int top = 10;
  for (int pane = 0; pane < 3; ++pane) {
    // A toolbar body is 10 + 7 * 23 = 171 pixels high. The third body has the 76 pixels that
    // BM_TickSideBar gives its sliding pane.
    const int body_height = pane < 2 ? 10 + t.rows[pane] * 23 : 76;
    BITMAPINFO body_info{};
    body_info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth - 20, body_height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* body_bits = nullptr;
    HBITMAP body = CreateDIBSection(dc, &body_info, DIB_RGB_COLORS, &body_bits, nullptr, 0);
    HDC body_dc = CreateCompatibleDC(dc);
    HGDIOBJ old_body = SelectObject(body_dc, body);
    SetBkMode(body_dc, TRANSPARENT);
    RECT all{0, 0, kWidth - 20, body_height};
    HBRUSH brush = CreateSolidBrush(RGB(240, 243, 255));
    FillRect(body_dc, &all, brush);
    DeleteObject(brush);
    // The test of pane keeps the third body free of buttons and also guards t.rows, which has two
    // entries.
    for (int i = 0; pane < 2 && i < t.rows[pane]; ++i) {
      // The font is made and deleted for every button, so its cost is part of each line of text.
      HFONT font = CreateFontIndirectA(&lf);
      HGDIOBJ old = SelectObject(body_dc, font);
      RECT text{35, 5 + i * 23, kWidth - 25, 5 + (i + 1) * 23};
      DrawTextA(body_dc, kTexts[i], -1, &text, DT_WORDBREAK);
      SelectObject(body_dc, old);
      DeleteObject(font);
      alpha_image_list::draw(body_dc, t.buttons.get(), i, RECT{12, 5 + i * 23, kWidth, 5 + (i + 1) * 23},
                             ALPHA_VCENTER);
    }
    if (pane == 2) {
      const int body_stride = ((kWidth - 20) * 3 + 3) & ~3;
      auto* px = static_cast<uint8_t*>(body_bits);
      const auto* bg = static_cast<const uint8_t*>(bits);
      for (int y = 0; y < body_height; ++y)
        for (int i = 0; i < (kWidth - 20) * 3; ++i) {
          uint8_t& p = px[size_t(y) * body_stride + i];
          // Moves each colour byte towards the frame by slide: with 0.5, a body byte of 240 over a
          // frame byte of 200 becomes 220. The 30 skips 10 pixels of 3 bytes, the left margin at
          // which the body is placed.
          p = static_cast<uint8_t>(p + t.slide * (bg[size_t(y) * stride + 30 + i] - p));
        }
    }
    BitBlt(mem, 10, top + 24, kWidth - 20, body_height, body_dc, 0, 0, SRCCOPY);
    SelectObject(body_dc, old_body);
    DeleteDC(body_dc);
    DeleteObject(body);
    // Each pane takes 24 pixels of caption, its body and a gap of 13, so the tops are 10, 218 and
    // 426.
    top += 24 + body_height + 13;
  }
  BitBlt(dc, 0, 0, kWidth, kHeight, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old_frame);
  DeleteObject(frame);
  DeleteDC(mem);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK plain_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // The pointer is null until BM_TickPlainWindow stores it after creating the window, so messages
  // sent during creation go to DefWindowProcA.
  auto* t = reinterpret_cast<plain_tick*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_TIMER && t) {
    HDC screen = GetDC(nullptr);
    for (int pane = 0; pane < 2; ++pane) {
      button_font font(screen);
      for (int i = 0; i < t->rows[pane]; ++i) {
        // DT_CALCRECT draws nothing; it sets the rectangle's height for text wrapped at 144
        // pixels.
        RECT text{0, 0, kWidth - 60, 0};
        DrawTextA(screen, kTexts[i], -1, &text, DT_CALCRECT | DT_WORDBREAK);
      }
    }
    ReleaseDC(nullptr, screen);
    // No erase is asked for, as paint_plain covers the whole client area.
    InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
  }
  if (message == WM_PAINT && t) {
    paint_plain(hwnd, *t);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

void BM_TickPlainWindow(benchmark::State& state) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = plain_proc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = "panebar_bench_plain";
  RegisterClassA(&wc);
  plain_tick t;
  HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight,
                              nullptr, nullptr, wc.hInstance, nullptr);
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&t));
  for (auto _ : state) {
    // Timer and paint are both handled inside these calls, without the message queue. GdiFlush
    // then finishes the batched drawing, so that it falls within the measured time.
    SendMessageA(hwnd, WM_TIMER, 1, 0);
    UpdateWindow(hwnd);
    GdiFlush();
  }
  // The window holds a pointer to t, so it has to go before t leaves scope.
  DestroyWindow(hwnd);
}
BENCHMARK(BM_TickPlainWindow)->Unit(benchmark::kMicrosecond);

void BM_TickSideBar(benchmark::State& state) {
  bar_window w(kHeight);
  w.toolbar(7);
  w.toolbar(7);
  const WPARAM sliding = w.insert(3, 2, 76);
  w.settle();
  // Is 1 while the pane's last given state is 2, as after the insert. The first restart therefore
  // asks for state 0, the next for 2, and so on.
  int expanded = 1;
  for (auto _ : state) {
    // When a slide has ended, the next one is started with the clock stopped. The UpdateWindow
    // inside the pause paints what the state change made invalid, so the timed part holds
    // animation ticks alone.
    if (!w.cont()->animating) {
      state.PauseTiming();
      panebar_pane_info info{PANE_INFO_TYPE | PANE_INFO_STATE, 3, nullptr, 0, 0, expanded ? 0 : 2, 0};
      expanded ^= 1;
      SendMessageA(w.bar, PANEBAR_SET_PANE_INFO, sliding, reinterpret_cast<LPARAM>(&info));
      UpdateWindow(w.bar);
      state.ResumeTiming();
    }
    SendMessageA(w.bar, WM_TIMER, PANEBAR_ANIMATION_TIMER, 0);
    UpdateWindow(w.bar);
    GdiFlush();
  }
}
BENCHMARK(BM_TickSideBar)->Unit(benchmark::kMicrosecond);

void BM_RelayoutPlainMeasuring(benchmark::State& state) {
  for (auto _ : state) {
    // Two passes over 50 panes with seven texts make 700 measurements per iteration, for the same
    // 50 toolbars that BM_RelayoutFiftyPanes lays out.
    for (int pass = 0; pass < 2; ++pass)
      for (int pane = 0; pane < 50; ++pane) {
        HDC screen = GetDC(nullptr);
        {
          // The extra braces end the font's life before the DC it was made for is released.
          button_font font(screen);
          for (const char* text : kTexts) {
            RECT r{0, 0, kWidth - 60, 0};
            DrawTextA(screen, text, -1, &r, DT_CALCRECT | DT_WORDBREAK);
          }
        }
        ReleaseDC(nullptr, screen);
      }
  }
}
BENCHMARK(BM_RelayoutPlainMeasuring)->Unit(benchmark::kMicrosecond);

void BM_RelayoutFiftyPanes(benchmark::State& state) {
  bar_window w(kHeight);
  for (int i = 0; i < 50; ++i) w.toolbar(7);
  // Any animation left from the inserts is finished here, before the clock starts.
  w.settle();
  for (auto _ : state) benchmark::DoNotOptimize(w.cont()->relayout(0));
}
BENCHMARK(BM_RelayoutFiftyPanes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
