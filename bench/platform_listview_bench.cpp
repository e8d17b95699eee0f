// The list view in owner-data mode over ten million rows and twenty
// columns in a 1280x1024 view: setting the count, scrolling to the end,
// paging through and repainting everything. The cost of a page must be the
// cost of the rows shown, whatever the count: a page at ten million rows is
// timed against one at one million.
#include <benchmark/benchmark.h>

#include "bench_blocks.h"
#include "bench_root.h"
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <windows.h>
#include <hb_testing.h>
#include <commctrl.h>

namespace {

constexpr int kRows = 10000000;
constexpr int kColumns = 20;

long g_asked = 0;  // LVN_GETDISPINFO calls answered

LRESULT CALLBACK owner_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY) {
    auto* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr->code == LVN_GETDISPINFOA) {
      auto* di = reinterpret_cast<NMLVDISPINFOA*>(lp);
      ++g_asked;
      if (di->item.mask & LVIF_TEXT)
        std::snprintf(di->item.pszText, static_cast<size_t>(di->item.cchTextMax), "row %d, column %d", di->item.iItem,
                      di->item.iSubItem);
    }
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

struct view {
  HWND parent = nullptr;
  HWND list = nullptr;
  explicit view(int rows = kRows) {
    static bool registered = false;
    if (!registered) {
      registered = true;
      WNDCLASSA wc{};
      wc.lpfnWndProc = owner_proc;
      wc.lpszClassName = "HbBenchListOwner";
      RegisterClassA(&wc);
    }
    parent = CreateWindowExA(0, "HbBenchListOwner", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 1280, 1024, nullptr,
                             nullptr, nullptr, nullptr);
    list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS,
                           0, 0, 1280, 1024, parent, reinterpret_cast<HMENU>(1002), nullptr, nullptr);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    for (int c = 0; c < kColumns; ++c) {
      std::string name = "Column " + std::to_string(c);
      LVCOLUMNA col{};
      col.mask = LVCF_TEXT | LVCF_WIDTH;
      col.pszText = name.data();
      col.cx = 100;
      SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&col));
    }
    SendMessageA(list, LVM_SETITEMCOUNT, rows, 0);
    UpdateWindow(list);
    HbPumpMessages();
  }
  ~view() { DestroyWindow(parent); }
};

void BM_SetItemCount(benchmark::State& state) {
  view v;
  int n = 0;
  for (auto _ : state) {
    SendMessageA(v.list, LVM_SETITEMCOUNT, (n++ & 1) ? kRows : kRows - 1, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
}
BENCHMARK(BM_SetItemCount);

void BM_ScrollToEnd(benchmark::State& state) {
  view v;
  bool end = false;
  for (auto _ : state) {
    end = !end;
    SendMessageA(v.list, LVM_ENSUREVISIBLE, end ? kRows - 1 : 0, FALSE);
    UpdateWindow(v.list);
  }
}
BENCHMARK(BM_ScrollToEnd)->Unit(benchmark::kMillisecond);

void BM_PageDown(benchmark::State& state) {
  view v;
  long pages = 0;
  g_asked = 0;
  for (auto _ : state) {
    SendMessageA(v.list, WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(v.list);
    ++pages;
  }
  state.counters["getdispinfo/page"] = benchmark::Counter(static_cast<double>(g_asked) / std::max(1L, pages));
  state.counters["rows/page"] = static_cast<double>(SendMessageA(v.list, LVM_GETCOUNTPERPAGE, 0, 0));
}
BENCHMARK(BM_PageDown)->Unit(benchmark::kMillisecond);

void BM_LineDown(benchmark::State& state) {
  view v;
  long lines = 0;
  g_asked = 0;
  for (auto _ : state) {
    SendMessageA(v.list, WM_VSCROLL, SB_LINEDOWN, 0);
    UpdateWindow(v.list);
    ++lines;
  }
  state.counters["getdispinfo/line"] = benchmark::Counter(static_cast<double>(g_asked) / std::max(1L, lines));
}
BENCHMARK(BM_LineDown)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
  view v;
  SendMessageA(v.list, LVM_ENSUREVISIBLE, kRows / 2, FALSE);
  UpdateWindow(v.list);
  long paints = 0;
  g_asked = 0;
  for (auto _ : state) {
    InvalidateRect(v.list, nullptr, TRUE);
    UpdateWindow(v.list);
    ++paints;
  }
  state.counters["getdispinfo/paint"] = benchmark::Counter(static_cast<double>(g_asked) / std::max(1L, paints));
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);

// A page shown and painted in a view of ten million rows against the same
// in a view of one million, in blocks of pages that alternate, the best
// block of each counting: "ratio" is the cost of a page at ten million over
// that at one million (at most 1.5).
void BM_PageAtTenMillionRows(benchmark::State& state) {
  constexpr int kPages = 40, kRounds = 9;
  view large(kRows), small(kRows / 10);
  auto block = [](const view& v) {
    return benchblocks::seconds_of([&] {
      for (int i = 0; i < kPages; ++i) {
        SendMessageA(v.list, WM_VSCROLL, SB_PAGEDOWN, 0);
        UpdateWindow(v.list);
      }
    });
  };
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(kRounds, {[&] { return block(large); }, [&] { return block(small); }});
    state.SetIterationTime(best[0] / kPages);
  }
  benchblocks::report(state, best[0] / best[1], "one_million_ms", best[1] / kPages * 1e3, 1.5);
}
BENCHMARK(BM_PageAtTenMillionRows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A list that holds its own items: ten thousand rows of three columns
// inserted one by one, as the settings lists fill themselves.
void BM_InsertTenThousandItems(benchmark::State& state) {
  view v;
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 640, 480, v.parent,
                              nullptr, nullptr, nullptr);
  for (int c = 0; c < 3; ++c) {
    LVCOLUMNA col{};
    col.mask = LVCF_WIDTH;
    col.cx = 100;
    SendMessageA(list, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&col));
  }
  char text[32];
  for (auto _ : state) {
    for (int i = 0; i < 10000; ++i) {
      std::snprintf(text, sizeof text, "item %d", i);
      LVITEMA it{};
      it.mask = LVIF_TEXT;
      it.iItem = i;
      it.pszText = text;
      SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&it));
      it.iSubItem = 1;
      SendMessageA(list, LVM_SETITEMTEXTA, i, reinterpret_cast<LPARAM>(&it));
    }
    UpdateWindow(list);
    state.PauseTiming();
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InsertTenThousandItems)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
