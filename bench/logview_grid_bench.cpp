// bench-libs: logview_columns
// The log grid against baselines timed in the same run, over a table of
// 1,000,000 records:
// - opening the table in the grid until its rows are counted (view state
//   6), against walking the same statement with fetch_relative on a record
//   set of its own (≤ 1.3×);
// - one screen of 40 rows by 10 columns through the list view's cache hint
//   and its cell requests, against formatting the same cells with
//   field_info::get_text from the record set (≤ 1.5×).
// Each side runs three rounds in turn and the fastest counts. "ratio" is
// the measured side's time over the baseline's, "limit" the most it may be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <commctrl.h>
#include <hb_testing.h>
#include <windows.h>

#include "bench_root.h"
#include "grid_bench_view.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_header.h"
#include "grid/grid_owner.h"
#include "interfaces/engine_records.h"
#include "interfaces/field_types.h"
#include "interfaces/log_nodes.h"
#include "logview_engine.h"
#include "module/log_testing.h"
#include "ui/win_impl.h"

namespace {

// The walk and the grid must both count exactly this many rows, or BM_OpenMillionRows reports an
// error. The row literals in set_up do not follow this constant, so change them together.
constexpr int kRecords = 1000000;
constexpr int kScreenRows = 40;
constexpr int kScreenColumns = 10;
constexpr int kRounds = 3;

std::string g_folder;
harbelt_data2* g_engine = nullptr;
// Both sides of the opening benchmark have to run the same query, so this text must match what the
// grid opens for the Conns view; otherwise the ratio compares different work.
const char kStatement[] = "select * from conns order by fld_2_11 desc";

// The loop also ends on a state other than open, so an open that fails does not wait here forever.
// GetMessageA blocks, so the state is looked at again only after a message has been dispatched.
void pump_until_open(grid_ctrl& grid) {
  MSG msg;
  while (grid.state() == view_state::opening || grid.state() == view_state::fetching) {
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
    DispatchMessageA(&msg);
  }
  // What is still queued after the fetch is dispatched here, so that it does not run inside a
  // later timed block.
  grid.wait_for_fetch_end();
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

double walk_statement(int* rows) {
  return logbench::seconds_of([&] {
    harbelt_log2* set = nullptr;
    if (g_engine->open_query(kStatement, query_flag::deferred | query_flag::read_only, &set) != 0) return;
    set->set_open(1);
    int i = 0;
    // The first record counts as 1 and each successful step adds one: with three records two steps
    // succeed, the third fails, and i ends at 3. An empty result leaves 0.
    if (set->move_first_quiet() == 0)
      for (i = 1; set->move_relative_quiet(1) == 0; ++i) {
      }
    *rows = i;
    set->move_first();
    set->Release();
  });
}

void BM_OpenMillionRows(benchmark::State& state) {
  double grid_time = 1e9, walk_time = 1e9;
  int walked = 0, counted = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      walk_time = std::min(walk_time, walk_statement(&walked));
      // A fresh view each round makes the grid open from nothing; building and destroying it stay
      // outside the timed block.
      bench_view view("Conns");
      grid_time = std::min(grid_time, logbench::seconds_of([&] {
                             view.grid.open_query(false);
                             pump_until_open(view.grid);
                           }));
      counted = view.grid.row_count();
    }
    state.SetIterationTime(grid_time);
  }
  if (walked != kRecords || counted != kRecords) state.SkipWithError("the rows were not all counted");
  state.counters["ms"] = grid_time * 1e3;
  state.counters["baseline_ms"] = walk_time * 1e3;
  state.counters["ratio"] = grid_time / walk_time;
  state.counters["limit"] = 1.3;
}

// One screen as the list view asks for it: the hint, then every cell.
double screen_through_grid(bench_view& view, int first) {
  char text[4096];
  return logbench::seconds_of([&] {
    // Without this, rows kept from an earlier screen could answer the requests, and the fetch
    // would drop out of the measurement.
    view.grid.clear_row_cache();
    NMLVCACHEHINT hint{};
    hint.hdr.hwndFrom = view.list;
    hint.hdr.code = LVN_ODCACHEHINT;
    hint.iFrom = first;
    // iTo is inclusive: from row 400500 the hint ends at 400539, which is 40 rows.
    hint.iTo = first + kScreenRows - 1;
    // A list view notifies its parent, so the hint goes to the view's window and not to the list.
    SendMessageA(view.window, WM_NOTIFY, 1002, reinterpret_cast<LPARAM>(&hint));
    for (int row = first; row < first + kScreenRows; ++row)
      for (int column = 1; column <= kScreenColumns; ++column) {
        LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        SendMessageA(view.list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        benchmark::DoNotOptimize(text);
      }
  });
}

// Uses the grid's own record set and moves its position; the set is borrowed, so it is not
// released here.
double screen_from_record_set(bench_view& view, int first) {
  char text[4096];
  uint8_t value[4096];
  return logbench::seconds_of([&] {
    harbelt_log2* set = view.grid.query();
    set->set_absolute_position(first);
    for (int row = first; row < first + kScreenRows; ++row) {
      for (int column = 1; column <= kScreenColumns; ++column) {
        // View columns are asked for from 1, as in screen_through_grid, so both sides format the
        // same cells.
        field_info* field = view.grid.find_column_by_view_column(column);
        field_value_request request;
        request.value = value;
        request.value_length = sizeof value;
        request.text = text;
        request.text_size = sizeof text;
        request.mode = value_mode::cell;
        request.record = set;
        if (field) field->get_text(&request);
        benchmark::DoNotOptimize(text);
      }
      set->move_next();
    }
  });
}

void BM_ScreenOfCells(benchmark::State& state) {
  bench_view view("Conns");
  view.grid.open_query(false);
  pump_until_open(view.grid);
  double grid_time = 1e9, direct_time = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      // Rounds start at 400000, 401000 and 402000, and the grid's screen 500 rows further on. The
      // 40-row screens never overlap, so neither side gains from rows the other or an earlier
      // round has just read.
      const int first = 400000 + round * 1000;
      direct_time = std::min(direct_time, screen_from_record_set(view, first));
      grid_time = std::min(grid_time, screen_through_grid(view, first + 500));
    }
    state.SetIterationTime(grid_time);
  }
  // Columns 1 to 10 are read and column 0 is not, so the header needs at least 11.
  if (view.grid.get_header_count() < kScreenColumns + 1) state.SkipWithError("too few columns");
  state.counters["us"] = grid_time * 1e6;
  state.counters["baseline_us"] = direct_time * 1e6;
  state.counters["ratio"] = grid_time / direct_time;
  state.counters["limit"] = 1.5;
}

bool set_up() {
  g_engine = logbench::bind_engine(g_folder);
  if (!g_engine) return false;
  const std::string ini = g_folder + "hb_log.ini";
  if (!logbench::make_conns_table(g_engine, ini, 1000)) return false;
  // Doubled to 1,024,000 rows, then cut to the million.
  const char* copy =
      "insert into conns (fld_2_11, fld_3_4, fld_4_8, fld_5_9, fld_6_6, fld_7_7, fld_8_8, fld_9_4, fld_10_9) "
      "select fld_2_11, fld_3_4, fld_4_8, fld_5_9, fld_6_6, fld_7_7, fld_8_8, fld_9_4, fld_10_9 from conns";
  // Each pass inserts the table into itself: 1,000 rows become 2,000, then 4,000, and after ten
  // passes 1,024,000.
  for (int i = 0; i < 10; ++i)
    if (g_engine->execute_sql(copy, 0) != 0) return false;
  // The copy leaves fld_1_1 out of its columns. The cut gives exactly a million only if that field
  // numbers the rows from 1 without gaps; the count check in BM_OpenMillionRows would show a
  // difference.
  return g_engine->execute_sql("delete from conns where fld_1_1 > 1000000", 0) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_folder = logbench::module_folder(root, "logview_grid");
  if (!set_up()) {
    std::fprintf(stderr, "the engine or its table could not be set up\n");
    return 1;
  }
  // One iteration is enough because the rounds run inside the benchmark; manual time makes the
  // library report the fastest round instead of the whole loop.
  BENCHMARK(BM_OpenMillionRows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_ScreenOfCells)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The log module lets go of the engine before the database is released, and the engine's binding
  // goes last.
  log_test_bind_engine(nullptr);
  release_log_database(g_engine);
  unbind_data_engine();
  return 0;
}
