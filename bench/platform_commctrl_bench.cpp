// The tree view at scale, each measure against a small baseline in the same
// run: inserting under one parent with TVI_LAST (time per item at 100,000
// items over time per item at 1,000: no walk along the siblings), sorting
// one level (100,000 children over 10,000: n log n), and a full repaint of
// a 600-pixel-high tree (100,000 expanded items over 40: only the visible
// rows are drawn). The ratios are printed after the results.
#include <benchmark/benchmark.h>

#include "bench_root.h"

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>
#include <commctrl.h>

namespace {

constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;

HWND make_owner() {
  return CreateWindowExA(0, "Static", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 420, 620, nullptr, nullptr, nullptr,
                         nullptr);
}

HWND make_tree(HWND owner, int height) {
  return CreateWindowExA(0, WC_TREEVIEWA, "", kTreeStyle, 0, 0, 400, height, owner, reinterpret_cast<HMENU>(1004),
                         nullptr, nullptr);
}

HTREEITEM insert(HWND tree, HTREEITEM parent, const char* text, UINT state = 0) {
  TVINSERTSTRUCTA is{};
  is.hParent = parent;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_STATE;
  is.item.pszText = const_cast<LPSTR>(text);
  is.item.state = state;
  is.item.stateMask = state;
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&is)));
}

// Inserting n items with TVI_LAST under one open parent.
void BM_TreeInsertLast(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  HWND owner = make_owner();
  std::vector<std::string> labels;
  for (int i = 0; i < n; ++i) labels.push_back("record " + std::to_string(i));
  for (auto _ : state) {
    state.PauseTiming();
    HWND tree = make_tree(owner, 600);
    HTREEITEM parent = insert(tree, TVI_ROOT, "Connections", TVIS_EXPANDED);
    state.ResumeTiming();
    for (const auto& label : labels) insert(tree, parent, label.c_str());
    state.PauseTiming();
    DestroyWindow(tree);
    HbPumpMessages();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  DestroyWindow(owner);
}
BENCHMARK(BM_TreeInsertLast)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Sorting the n children of one item by their labels.
void BM_TreeSortChildren(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  HWND owner = make_owner();
  std::mt19937 random(26);
  std::vector<std::string> labels;
  for (int i = 0; i < n; ++i) labels.push_back("host " + std::to_string(random() % 1000000));
  for (auto _ : state) {
    state.PauseTiming();
    HWND tree = make_tree(owner, 600);
    HTREEITEM parent = insert(tree, TVI_ROOT, "Hosts", TVIS_EXPANDED);
    for (const auto& label : labels) insert(tree, parent, label.c_str());
    state.ResumeTiming();
    SendMessageA(tree, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(parent));
    state.PauseTiming();
    DestroyWindow(tree);
    HbPumpMessages();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * n);
  DestroyWindow(owner);
}
BENCHMARK(BM_TreeSortChildren)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A full repaint of a 600-pixel-high tree whose n items are all open and
// shown (top-level items of a hundred children each), scrolled to the middle.
void BM_TreeFullRepaint(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  HWND owner = make_owner();
  HWND tree = make_tree(owner, 600);
  HTREEITEM middle = nullptr;
  char text[32];
  for (int made = 0; made < n;) {
    std::snprintf(text, sizeof text, "node %06d", made);  // labels of one length in both trees
    HTREEITEM top = insert(tree, TVI_ROOT, text, TVIS_EXPANDED);
    ++made;
    for (int c = 0; c < 99 && made < n; ++c, ++made) {
      std::snprintf(text, sizeof text, "view %06d", made);
      HTREEITEM child = insert(tree, top, text);
      if (made == n / 2) middle = child;
    }
  }
  if (middle) SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(middle));
  UpdateWindow(tree);
  HbPumpMessages();
  for (auto _ : state) {
    InvalidateRect(tree, nullptr, TRUE);
    UpdateWindow(tree);
  }
  DestroyWindow(owner);
}
BENCHMARK(BM_TreeFullRepaint)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);

// Prints each measure's ratio to its baseline once the runs are in.
class ratio_reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    print("insert with TVI_LAST, time per item, 100,000 / 1,000", "BM_TreeInsertLast/100000", 100000,
          "BM_TreeInsertLast/1000", 1000, 1.5);
    print("TVM_SORTCHILDREN, 100,000 / 10,000 children", "BM_TreeSortChildren/100000", 1, "BM_TreeSortChildren/10000",
          1, 15.0);
    print("full repaint of 600 pixels, 100,000 / 40 items", "BM_TreeFullRepaint/100000", 1, "BM_TreeFullRepaint/40", 1,
          1.5);
  }

 private:
  // The ratio of big's time per unit to small's (units: items, or 1 for a whole run).
  void print(const char* what, const char* big, double big_units, const char* small, double small_units, double limit) {
    auto b = times_.find(big), s = times_.find(small);
    if (b == times_.end() || s == times_.end() || s->second <= 0) return;
    double ratio = (b->second / big_units) / (s->second / small_units);
    std::printf("ratio %-55s %6.2f (at most %.1f: %s)\n", what, ratio, limit, ratio <= limit ? "met" : "NOT MET");
  }
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  benchmark::Initialize(&argc, argv);
  ratio_reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
