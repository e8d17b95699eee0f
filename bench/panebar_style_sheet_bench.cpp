// bench-libs: panebar_core
// Reading and applying a generated 100 KB style sheet that uses every
// section, element, state and property but images, against a plain loop
// over the same text that blanks the five wrappers, splits it at the
// delimiters and looks every word up in a hash table of the sheet's words.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bench_root.h"
#include "style/explorer_bar_info.h"
#include "theme/style_library.h"
#include "theme/uifile_parser.h"

namespace {

constexpr const char* kSections[] = {"mainsectionss", "mainsectiontaskss", "sectionss",
                                     "sectiontaskss", "taskpane"};

// One section's block: every element (with its state words) and property.
std::string block(const char* section) {
  // The blocks differ only in the section name, so every section gets the same elements and
  // properties.
  std::string b = std::string("<style resid=") + section + ">\n";
  b += "button { background: rgb(1, 2, 3); padding: rect(1, 2, 3, 4); borderthickness: rect(1, 1, "
       "1, 1);"
       " bordercolor: #FFFFFF; fontweight: rcint(3); foreground: white; cursor: arrow; }\n";
  b += "button keyfocused { foreground: #010203; }\n";
  b += "title { foreground: rgb(33, 93, 198); contentalign: middleleft; fontstyle: italic;"
       " padding: rect(6, 0, 4, 0); }\n";
  b += "title mousefocused { foreground: #428EFF; fontstyle: underline; }\n";
  b += "expando { fontface: rcstr(1); fontsize: rcstr(2); background: argb(0, 200, 210, 220); }\n";
  b += "arrow { content: none; }\narrow selected { cursor: hand; }\narrow mousefocused { cursor: "
       "hand; }\n";
  b += "arrow selected mousefocused { content: none; }\n";
  b += "watermark { contentalign: bottomright; background: Lavender; }\n";
  b += "tasklist { background: rgb(239, 243, 255); bordercolor: white; borderthickness: rect(1, 0, "
       "1, 1);"
       " padding: rect(12, 10, 12, 10); }\n";
  b += "destinationtask { margin: rect(0, 4, 0, 0); }\nactiontask { margin: rect(0, 4, 0, 0); }\n";
  b += "sectionlist { background: gradient(rgb(123, 162, 231), rgb(99, 117, 214), 0);"
       " padding: rect(12, 12, 12, 12); bordercolor: #D6DFF7; }\n";
  b += "backdrop { contentalign: topleft; background: #6375D6; }\n";
  b += "</style>\n";
  return b;
}

const std::string& sheet() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid and later calls cost nothing.
  static const std::string text = [] {
    std::string t;
    // The size is checked after a full round of five sections, so the text ends at or somewhat
    // above 102,400 bytes and never in the middle of a block.
    while (t.size() < 100 * 1024)
      for (const char* s : kSections) t += block(s);
    return t;
  }();
  return text;
}

void BM_SheetWordsInAHashTable(benchmark::State& state) {
  // The views point at string literals, which live as long as the program, so the set owns no
  // text.
  const std::unordered_set<std::string_view> known = {
      "style",       "/style",        "resid",        "mainsectionss", "mainsectiontaskss",
      "sectionss",   "sectiontaskss", "taskpane",     "button",        "destinationtask",
      "actiontask",  "title",         "arrow",        "watermark",     "tasklist",
      "sectionlist", "expando",       "backdrop",     "selected",      "mousefocused",
      "keyfocused",  "content",       "contentalign", "fontface",      "fontsize",
      "fontweight",  "fontstyle",     "background",   "foreground",    "borderthickness",
      "bordercolor", "padding",       "margin",       "cursor"};
  bool delimiter[256] = {};
  // The index is an unsigned char, as a plain char above 127 could be negative and fall outside
  // the table.
  for (unsigned char c : std::string_view(" \t\n\r\f<>=()[]{}:;,\\")) delimiter[c] = true;
  for (auto _ : state) {
    // The blanking below writes into the text, so every iteration works on its own copy; that copy
    // is part of the measured time.
    std::string text = sheet();
    // Each wrapper is overwritten with as many spaces, so positions don't shift: "rect(1, 0, 1,
    // 1)" keeps its length and the search goes on right behind the match.
    for (std::string_view w : {"rp", "rcstr", "rcint", "pt", "rect"})
      for (size_t at = text.find(w); at != std::string::npos; at = text.find(w, at + w.size()))
        std::memset(text.data() + at, ' ', w.size());
    // The words are views into text, so text must not change from here on.
    std::vector<std::string_view> words;
    words.reserve(text.size() / 8);
    size_t start = 0;
    // Two delimiters in a row give no empty word: in "a: b" the colon ends "a" and the space after
    // it finds i equal to start. A word is stored only when a delimiter follows; the sheet ends in
    // a newline, so the last one is not lost.
    for (size_t i = 0; i < text.size(); ++i)
      if (delimiter[static_cast<unsigned char>(text[i])]) {
        if (i > start) words.emplace_back(text.data() + start, i - start);
        start = i + 1;
      }
    size_t found = 0;
    // A set answers 0 or 1, so this sums the known words; numbers and colour values add nothing.
    for (std::string_view w : words) found += known.count(w);
    benchmark::DoNotOptimize(found);
    state.counters["words"] = static_cast<double>(words.size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sheet().size()));
}
BENCHMARK(BM_SheetWordsInAHashTable)->Unit(benchmark::kMicrosecond);

void BM_SheetReadAndApplied(benchmark::State& state) {
  // The program's own strings stand for the style library's.
  set_style_library(GetModuleHandleA(nullptr));
  // One style object serves all iterations, so making it is not timed and each run is applied over
  // the last one's values.
  auto style = std::make_unique<ExplorerBarInfo>();
  // Counted once before the loop, to stand beside the word count of the plain loop.
  state.counters["words"] = static_cast<double>(uifile_tokenizer(sheet()).words().size());
  for (auto _ : state) {
    // A new parser is built from the sheet each time, so its construction is measured together
    // with the run.
    uifile_parser(sheet()).run(*style);
    benchmark::DoNotOptimize(style->bar_style.fill_start);
  }
  set_style_library(nullptr);
  // Both benchmarks report bytes of the same sheet, so their throughputs can be set side by side.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sheet().size()));
}
BENCHMARK(BM_SheetReadAndApplied)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
