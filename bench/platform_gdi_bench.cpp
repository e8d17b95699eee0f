// Drawing: a short label through DrawTextA, a 1024x768 BitBlt, and 100
// 16x16 alpha icons through AlphaBlend.
#include <benchmark/benchmark.h>
#include <windows.h>

#include "bench_root.h"

namespace {

HBITMAP dib(HDC dc, int w, int h, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  return CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

void BM_DrawTextShortLabel(benchmark::State& state) {
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits;
  HBITMAP bmp = dib(dc, 200, 30, &bits);
  HGDIOBJ old = SelectObject(dc, bmp);
  HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  for (auto _ : state) {
    RECT r{0, 0, 200, 30};
    benchmark::DoNotOptimize(DrawTextA(dc, "&Allow all", -1, &r, DT_SINGLELINE | DT_VCENTER | DT_LEFT));
  }
  SelectObject(dc, old_font);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}
BENCHMARK(BM_DrawTextShortLabel);

void BM_BitBlt1024x768(benchmark::State& state) {
  HDC src = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  void* bits;
  HBITMAP a = dib(src, 1024, 768, &bits), b = dib(dst, 1024, 768, &bits);
  HGDIOBJ oa = SelectObject(src, a), ob = SelectObject(dst, b);
  for (auto _ : state) benchmark::DoNotOptimize(BitBlt(dst, 0, 0, 1024, 768, src, 0, 0, SRCCOPY));
  state.SetBytesProcessed(state.iterations() * 1024LL * 768 * 4);
  SelectObject(src, oa);
  SelectObject(dst, ob);
  DeleteObject(a);
  DeleteObject(b);
  DeleteDC(src);
  DeleteDC(dst);
}
BENCHMARK(BM_BitBlt1024x768);

void BM_AlphaBlend100Icons16(benchmark::State& state) {
  HDC icons = CreateCompatibleDC(nullptr), dst = CreateCompatibleDC(nullptr);
  void* ibits;
  void* dbits;
  HBITMAP ib = dib(icons, 16, 16, &ibits), db = dib(dst, 160, 160, &dbits);
  auto* px = static_cast<uint32_t*>(ibits);
  for (int i = 0; i < 256; ++i) px[i] = (static_cast<uint32_t>(i) << 24) | 0x00402010;  // varying alpha
  HGDIOBJ oi = SelectObject(icons, ib), od = SelectObject(dst, db);
  BLENDFUNCTION bf{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  for (auto _ : state)
    for (int k = 0; k < 100; ++k) AlphaBlend(dst, (k % 10) * 16, (k / 10) * 16, 16, 16, icons, 0, 0, 16, 16, bf);
  state.SetItemsProcessed(state.iterations() * 100);
  SelectObject(icons, oi);
  SelectObject(dst, od);
  DeleteObject(ib);
  DeleteObject(db);
  DeleteDC(icons);
  DeleteDC(dst);
}
BENCHMARK(BM_AlphaBlend100Icons16);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

