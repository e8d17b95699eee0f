// bench-libs: logview_columns
// The grid's text export and text-log reader against baselines timed in
// the same run, over a text log of 100,000 lines by 10 columns:
// - exporting every row to a file, against taking the same cells with
//   grid_ctrl::get_cell_text and writing the same bytes in one write
//   (≤ 1.5×);
// - loading the text log into the grid, against reading the same lines
//   with fgets and splitting them with strtok (≤ 2×).
// Each side runs five rounds in turn and the fastest counts. "ratio" is
// the measured side's time over the baseline's, "limit" the most it may be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <commctrl.h>
#include <hb_testing.h>
#include <windows.h>

#include "bench_root.h"
#include "grid_bench_view.h"
#include "grid/grid_ctrl.h"
#include "grid/grid_owner.h"
#include "logview_engine.h"
#include "module/log_testing.h"
#include "ui/win_impl.h"

namespace {

// Runs two timed comparisons over one text log that set_up writes before either starts. The export
// benchmark loads the log once, then in each round times the baseline and the grid's export over
// the same loaded rows, and at the end compares the two output sizes. The load benchmark reads the
// file anew in each round, first with fgets and strtok, then through a new grid. Both rely on
// g_folder and g_text_log, which main and set_up fill in first.
constexpr int kLines = 100000;
// Must match the number of names in the header line set_up writes, since the baseline asks for
// columns 1 to kColumns.
constexpr int kColumns = 10;
constexpr int kRounds = 5;

std::string g_folder;
std::string g_text_log;

// Does no work in its callbacks, so showing progress adds nothing to the timed export.
class quiet_server : public IProgressServer {
 public:
  int begin() override { return 1; }
  int step(int) override { return 1; }
  int end() override { return 1; }
};

// CREATE_ALWAYS empties a file left by the round before, so the size read at the end is that of
// one export. The caller closes the handle.
HANDLE new_file(const std::string& path) {
  return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The grid takes its target from export_state().file, so the handle is put there before run.
// Opening and closing the file stay outside the clock.
double export_through_grid(bench_view& view) {
  HANDLE file = new_file(g_folder + "export.txt");
  view.grid.export_state().file = file;
  quiet_server server;
  const double seconds = logbench::seconds_of([&] { view.grid.run(&server, 0); });
  CloseHandle(file);
  return seconds;
}

// Builds the text the export is expected to match in size: tabs between cells, CR LF between rows
// and nothing after the last row. Its length goes to bytes for the caller's check.
double cells_and_one_write(bench_view& view, size_t* bytes) {
  HANDLE file = new_file(g_folder + "baseline.txt");
  // The baseline's buffer is made and touched before the clock runs.
  static std::string out(16 << 20, ' ');
  std::vector<char> cell(4096);
  std::vector<uint8_t> value(4096);
  const double seconds = logbench::seconds_of([&] {
    // Empties the string but keeps its 16 MiB buffer, so rounds do not pay for allocating it
    // again.
    out.clear();
    const int rows = view.grid.text_row_count();
    for (int row = 0; row < rows; ++row) {
      if (row) out += "\r\n";
      for (int column = 1; column <= kColumns; ++column) {
        // A new request for each cell keeps anything the last call left in it, such as a changed
        // length, from reaching the next.
        field_value_request request;
        request.value = value.data();
        request.value_length = static_cast<uint32_t>(value.size());
        request.text = cell.data();
        request.text_size = static_cast<uint32_t>(cell.size());
        request.mode = value_mode::cell;
        view.grid.get_cell_text(row, column, &request);
        out += cell.data();
        if (column != kColumns) out += '\t';
      }
    }
    DWORD written = 0;
    // The write is inside the clock because the export's time includes its file output too.
    WriteFile(file, out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
    *bytes = out.size();
  });
  CloseHandle(file);
  return seconds;
}

void BM_ExportHundredThousandRows(benchmark::State& state) {
  bench_view view("Text");
  // Loads the log before the rounds, so neither side's time includes reading it.
  view.grid.open_query(false);
  double grid_time = 1e9, base_time = 1e9;
  size_t bytes = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      base_time = std::min(base_time, cells_and_one_write(view, &bytes));
      grid_time = std::min(grid_time, export_through_grid(view));
    }
    state.SetIterationTime(grid_time);
  }
  std::ifstream exported(g_folder + "export.txt", std::ios::binary | std::ios::ate);
  // With ios::ate the file opens at its end, so tellg gives its size. Sizes are compared, not
  // contents.
  if (view.grid.text_row_count() != kLines || static_cast<size_t>(exported.tellg()) != bytes)
    state.SkipWithError("the export and the baseline differ");
  state.counters["ms"] = grid_time * 1e3;
  state.counters["baseline_ms"] = base_time * 1e3;
  state.counters["ratio"] = grid_time / base_time;
  state.counters["limit"] = 1.5;
}

double fgets_and_strtok(int* lines) {
  return logbench::seconds_of([&] {
    FILE* f = std::fopen(g_text_log.c_str(), "r");
    if (!f) return;
    char line[4096];
    int n = 0;
    while (std::fgets(line, sizeof line, f)) {
      // strtok cuts the line in place and skips empty fields; the log set_up writes has none.
      for (char* token = std::strtok(line, "\t"); token; token = std::strtok(nullptr, "\t"))
        benchmark::DoNotOptimize(token);
      ++n;
    }
    std::fclose(f);
    *lines = n;
  });
}

void BM_LoadHundredThousandLines(benchmark::State& state) {
  double grid_time = 1e9, base_time = 1e9;
  int lines = 0, rows = 0;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      base_time = std::min(base_time, fgets_and_strtok(&lines));
      // A new view for each round makes every load start from a grid that has loaded nothing;
      // making it is not timed.
      bench_view view("Text");
      grid_time = std::min(grid_time, logbench::seconds_of([&] { view.grid.open_query(false); }));
      rows = view.grid.text_row_count();
    }
    state.SetIterationTime(grid_time);
  }
  // The header line is no row.
  if (lines != kLines + 1 || rows != kLines) state.SkipWithError("the lines were not all read");
  state.counters["ms"] = grid_time * 1e3;
  state.counters["baseline_ms"] = base_time * 1e3;
  state.counters["ratio"] = grid_time / base_time;
  state.counters["limit"] = 2.0;
}

bool set_up() {
  g_text_log = g_folder + "text.log";
  std::ofstream out(g_text_log, std::ios::binary);
  out << "!Id\tTime\tPort\tAddress\tText\tSize\tCount\tPeer\tLocal\tNote\r\n";
  for (int i = 0; i < kLines; ++i) {
    out << i << "\t2026-01-01 10:" << (i / 60) % 60 << ':' << i % 60 << '\t' << i % 65536 << "\t10.0."
        << (i >> 8) % 256 << '.' << i % 256 << "\trow " << i << '\t' << i * 7 << '\t' << i % 100 << "\t192.168.1."
        << i % 256 << '\t' << (i * 13) % 65536 << "\tnote";
    // No line break follows the last row, so the file has exactly kLines + 1 lines.
    if (i + 1 < kLines) out << "\r\n";
  }
  const std::string ini = g_folder + "hb_log.ini";
  // The section name must be the one the benchmarks pass to bench_view.
  return WritePrivateProfileStringA("Text", "TxtFile", g_text_log.c_str(), ini.c_str()) && out.good();
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_folder = logbench::module_folder(root, "logview_export");
  if (!set_up()) {
    std::fprintf(stderr, "the text log could not be written\n");
    return 1;
  }
  // One iteration is enough because the rounds loop inside the benchmark; manual time makes the
  // library report the value given to SetIterationTime.
  BENCHMARK(BM_ExportHundredThousandRows)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_LoadHundredThousandLines)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
