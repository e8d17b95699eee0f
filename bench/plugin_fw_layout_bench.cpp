// bench-libs: plugin_fw
// The description control's layout of 5,000 words against measuring the
// same words with DrawTextA(DT_CALCRECT) alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_root.h"
#include "plugin_fw/ui/active_text_ctrl.h"

namespace {

// Keep this a multiple of ten: BM_LayOutWords adds an item at every tenth word, so leftover words
// would be counted but never laid out.
constexpr int word_count = 5000;

std::vector<std::string> some_words() {
  const char* samples[] = {"Block",  "TCP",     "connections", "from", "any",
                           "remote", "address", "to",          "port", "80"};
  std::vector<std::string> words;
  for (int i = 0; i < word_count; ++i) words.emplace_back(samples[i % 10]);
  return words;
}

// The baseline: each word measured in the plain style's font.
void BM_MeasureWordsAlone(benchmark::State& state) {
  const auto words = some_words();
  LOGFONTA font{};
  GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
  for (auto _ : state) {
    // The device context and font are made anew in each iteration, inside the timing, but once per
    // 5,000 words.
    HDC dc = GetDC(nullptr);
    HFONT made = CreateFontIndirectA(&font);
    HGDIOBJ old = SelectObject(dc, made);
    long total = 0;
    for (const auto& w : words) {
      // With left at 0, the right edge that DT_CALCRECT writes back is the word's width.
      RECT r{0, 0, 0, 0};
      DrawTextA(dc, w.c_str(), static_cast<int>(w.size()), &r, DT_CALCRECT);
      total += r.right;
    }
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(made);
    ReleaseDC(nullptr, dc);
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * word_count);
}
BENCHMARK(BM_MeasureWordsAlone)->Unit(benchmark::kMillisecond);

// The same words as items of ten words each, laid out to 400 pixels.
void BM_LayOutWords(benchmark::State& state) {
  const auto words = some_words();
  active_text_ctrl control;
  control.init_styles();
  LONG_PTR paragraph = control.add_paragraph(0, 0, 0);
  std::string text;
  for (int i = 0; i < word_count; ++i) {
    text += words[i] + " ";
    if (i % 10 == 9) {
      // Items alternate between 0 and 1 in the second argument: the one ending at word 9 gets 0,
      // at 19 gets 1, at 29 gets 0, making 250 of each.
      control.add_item(text.c_str(), i % 20 == 19 ? 1 : 0, paragraph);
      text.clear();
    }
  }
  // The control is filled once, untimed; each iteration lays out the same 500 items again at the
  // same width.
  for (auto _ : state) {
    control.layout(400);
    benchmark::DoNotOptimize(control.content.bottom);
  }
  state.SetItemsProcessed(state.iterations() * word_count);
}
BENCHMARK(BM_LayOutWords)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
