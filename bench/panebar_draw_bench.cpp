// bench-libs: panebar_core
// The side bar's drawing of an expanded toolbar pane (the browser bar's Ads
// pane, seven buttons) and the fade of a body, each against plain GDI work
// that the same picture needs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench_root.h"
#include "draw/body_fade.h"
#include "draw/draw_manager.h"
#include "panes/xptoolbar_pane.h"
#include "style/explorer_bar_info.h"

namespace {

constexpr int kWidth = 180, kHeight = 150;
const char* const kTexts[] = {"Block ads",  "Show blocked", "Trash can", "Block by keyword",
                              "Allow site", "Options",      "Help"};

// Gives four bytes per pixel, the first counting up and wrapping at 256. The fourth is 0 for every
// seventh pixel and 255 otherwise, so a draw can't treat the picture as one uniform block.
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

// A 24-bit bottom-up buffer like the container's.
struct buffer {
  // Members are initialised in the order they are declared, and that order matters: the bitmap
  // needs dc and info, and bits must come before bitmap, or its nullptr would overwrite the
  // address that CreateDIBSection stored.
  BITMAPINFOHEADER info{sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap =
      CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  buffer() { SetBkMode(dc, TRANSPARENT); }
  // The old bitmap goes back first, because GDI won't delete one that is still selected.
  ~buffer() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
};

// The style with arrows of the built-in size, made in memory.
std::unique_ptr<ExplorerBarInfo> style_with_arrows() {
  auto style = std::make_unique<ExplorerBarInfo>();
  header_style& h = style->header_style;
  for (panebar_image* a : {&h.main_arrow_expanded, &h.main_arrow_expanded_hot,
                           &h.main_arrow_collapsed, &h.main_arrow_collapsed_hot, &h.arrow_expanded,
                           &h.arrow_expanded_hot, &h.arrow_collapsed, &h.arrow_collapsed_hot}) {
    // The strip's 21 x 23 must agree with image_width and image_height set below.
    a->strip = alpha_image_list::create(21, 23, 1, 1);
    a->strip->count = 1;
    a->image_width = 21;
    a->image_height = 23;
  }
  return style;
}

void BM_AdsPanePlainGdi(benchmark::State& state) {
  buffer b;
  auto buttons = images(16, 7);
  auto arrow = alpha_image_list::create(21, 23, 1, 1);
  arrow->count = 1;
  auto icon = images(32, 1);
  LOGFONTA lf{};
  lf.lfHeight = -11;
  std::strcpy(lf.lfFaceName, "Tahoma");
  // The caption takes 24 of the 150 pixels, which leaves 126 for the body.
  const int body_height = kHeight - 24;
  for (auto _ : state) {
    RECT caption{0, 0, kWidth, 24};
    HBRUSH brush = CreateSolidBrush(RGB(10, 36, 106));
    FillRect(b.dc, &caption, brush);
    DeleteObject(brush);
    // lf is shared by all iterations, so the weight is set to bold here for the caption and set
    // back before the buttons; without either line one of the two would be drawn with the other's
    // weight.
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ old = SelectObject(b.dc, font);
    RECT title{44, 0, 177, 24};
    DrawTextA(b.dc, "Ads", -1, &title, DT_SINGLELINE | DT_VCENTER);
    SelectObject(b.dc, old);
    DeleteObject(font);
    alpha_image_list::draw(b.dc, arrow.get(), 0, RECT{0, 2, 177, 26}, ALPHA_RIGHT);
    // The rectangle is 32 high like the icon and starts 10 pixels above the picture, so its upper
    // part is cut off.
    alpha_image_list::draw(b.dc, icon.get(), 0, RECT{0, -10, kWidth, 22}, 0);

    BITMAPINFO info{};
    // The minus sign makes this body top-down, unlike the bottom-up buffer; BitBlt takes care of
    // the difference.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -body_height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    // The body bitmap and its DC are made and freed inside the loop, so their cost is measured as
    // well.
    HBITMAP body = CreateDIBSection(b.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(b.dc);
    HGDIOBJ old_body = SelectObject(mem, body);
    RECT all{0, 0, kWidth, body_height};
    brush = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(mem, &all, brush);
    DeleteObject(brush);
    SetBkMode(mem, TRANSPARENT);
    lf.lfWeight = FW_DONTCARE;
    for (int i = 0; i < 7; ++i) {
      font = CreateFontIndirectA(&lf);
      old = SelectObject(mem, font);
      // Each button has a row of 23 pixels below a margin of 5: row 0 covers 5 to 28, row 1 covers
      // 28 to 51.
      RECT text{35, 5 + i * 23, kWidth - 5, 5 + (i + 1) * 23};
      DrawTextA(mem, kTexts[i], -1, &text, DT_WORDBREAK | DT_VCENTER);
      SelectObject(mem, old);
      DeleteObject(font);
      alpha_image_list::draw(mem, buttons.get(), i, RECT{12, 5 + i * 23, kWidth, 5 + (i + 1) * 23},
                             ALPHA_VCENTER);
    }
    BitBlt(b.dc, 0, 24, kWidth, body_height, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old_body);
    DeleteDC(mem);
    DeleteObject(body);
    // GDI batches its calls; the flush makes the drawing finish inside the iteration that asked
    // for it.
    GdiFlush();
  }
}
BENCHMARK(BM_AdsPanePlainGdi)->Unit(benchmark::kMicrosecond);

void BM_AdsPaneDrawManager(benchmark::State& state) {
  auto style = style_with_arrows();
  draw_manager manager;
  xptoolbar_pane pane;
  pane.set_text("Ads");
  pane.set_image(0);
  // The pane takes over the list, so unlike the caption icons below it needs no owner here.
  pane.set_images(images(16, 7));
  for (int i = 0; i < 7; ++i) {
    panebar_button_info info{};
    info.mask = BUTTON_INFO_ID | BUTTON_INFO_TEXT | BUTTON_INFO_IMAGE;
    info.command_id = 100 + i;
    info.text = const_cast<char*>(kTexts[i]);
    info.image = i;
    pane.add_button(&info);
  }
  pane.set_state(0);
  pane.set_animating(false);
  const RECT rect{0, 0, kWidth, kHeight};
  // With animation off and both rectangles set to the full area, the pane is set up once and each
  // draw starts from the same settings.
  pane.set_rect(rect, 0);
  pane.set_drawn_rect(rect);
  auto caption_icons = images(32, 1);
  buffer b;
  // The context holds plain pointers into b, caption_icons and style, which must all outlive the
  // loop.
  const paint_context ctx{b.dc, rect, &b.info, b.bits, caption_icons.get(), style.get(), 0};
  for (auto _ : state) {
    pane.draw(&manager, ctx);
    GdiFlush();
  }
}
BENCHMARK(BM_AdsPaneDrawManager)->Unit(benchmark::kMicrosecond);

struct fade_buffers {
  buffer background;
  // Has to be declared before body, whose size is computed from it: 540 bytes * 150 rows = 81,000.
  int stride = (kWidth * 3 + 3) & ~3;
  std::vector<uint8_t> body;
  fade_buffers() : body(static_cast<size_t>(stride) * kHeight, 90) {
    std::memset(background.bits, 200, static_cast<size_t>(stride) * kHeight);
  }
};

// The body is faded in place again and again, so its bytes go from 90 to 145, 172, 186 and on to
// 199, where rounding down holds them. The work per byte stays the same whatever the value.
void BM_FadePlainLoop(benchmark::State& state) {
  fade_buffers f;
  const double x = 0.5;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* px = f.body.data() + static_cast<size_t>(y) * f.stride;
      // The background is stored bottom-up and the body is read top-down, so body row 0 is paired
      // with background row 149.
      const uint8_t* bg = static_cast<const uint8_t*>(f.background.bits) +
                          static_cast<size_t>(kHeight - 1 - y) * f.stride;
      for (int i = 0; i < kWidth * 3; ++i)
        px[i] = static_cast<uint8_t>(px[i] + x * (bg[i] - px[i]));
    }
    // Keeps the compiler from dropping the loop as work whose result nobody reads.
    benchmark::DoNotOptimize(f.body.data());
  }
}
BENCHMARK(BM_FadePlainLoop)->Unit(benchmark::kMicrosecond);

void BM_FadeBody(benchmark::State& state) {
  fade_buffers f;
  for (auto _ : state) {
    // Uses the same sizes and the same factor of 0.5 as BM_FadePlainLoop, so the two times can be
    // compared directly.
    fade_body(f.body.data(), f.stride, kWidth, kHeight, 0.5, f.background.dc, &f.background.info,
              f.background.bits, 0, 0);
    benchmark::DoNotOptimize(f.body.data());
  }
}
BENCHMARK(BM_FadeBody)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
