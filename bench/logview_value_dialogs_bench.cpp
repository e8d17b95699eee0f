// bench-libs: logview_columns
// hb_log's value dialogs, each against a baseline timed in the same run:
// - 20,000 distinct texts listed by the string value dialog over the real
//   engine (from the open to the end of the reading handled), against
//   reading the same statement's values through a record set directly
//   (≤ 4×), the fastest of three rounds of each;
// - 100,000 paths collected into the sorted map in file-name order, against
//   an std::map with the same comparison (≤ 3×).
// "ratio" is the dialog's or map's time over the baseline's, "limit" the
// most it may be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "filters/filter_field_info.h"
#include "filters/list_filters.h"
#include "interfaces/field_types.h"
#include "logview_engine.h"
#include "module/engine_binding.h"
#include "module/log_module.h"
#include "module/log_testing.h"
#include "ui/sorted_texts.h"
#include "ui/value_list_dlg.h"

namespace {

constexpr int kValues = 20000;
constexpr int kKeys = 100000;
constexpr int kRounds = 3;

using logbench::seconds_of;

std::string g_folder;
harbelt_data2* g_engine = nullptr;

// Takes no part in the dialog: its thread waits for messages as it does
// before a person, instead of coming back to a handler at every idle moment.
BOOL stand_back(void*, HWND, int) { return FALSE; }

// The string dialog over the column; the number of rows it listed. The
// dialog ends itself when the end of the reading (2126) has been handled.
int list_in_dialog(filter_field_info& field) {
  struct counting_dlg : string_filter_dlg {
    void add_value(format_value_record* record) override {
      ++rows;
      string_filter_dlg::add_value(record);
    }
    void on_fetch_done() override {
      string_filter_dlg::on_fetch_done();
      EndDialog(window, IDOK);
    }
    int rows = 0;
  } dialog;
  dialog.set_field_info(&field);
  HbSetDialogHandler(&stand_back, nullptr);
  dialog.run_modal(nullptr);
  HbSetDialogHandler(nullptr, nullptr);
  return dialog.rows;
}

int read_directly(const std::string& statement) {
  harbelt_log2* records = nullptr;
  if (g_engine->open_query(statement.c_str(), query_flag::deferred | query_flag::read_only, &records) != 0 ||
      !records)
    return -1;
  records->set_open(1);
  int read = 0;
  char buffer[4096];
  records->move_first();
  do {
    uint32_t length = sizeof buffer;
    if (records->get_field_by_index(0, buffer, &length) == 0) ++read;
    benchmark::DoNotOptimize(buffer);
  } while (records->move_next() == 0);
  records->Release();
  return read;
}

void BM_ValuesListed(benchmark::State& state) {
  filter_field_info field;
  field.set_table("vals");
  field.set_alias("fld_3_9");
  field.set_column("fld_3_9");
  field.set_caption("Text");
  field.set_filter(std::make_unique<string_filter>(&field));
  const std::string statement = "select distinct CStr(fld_3_9) from vals where fld_3_9 <> null";
  double dialog_seconds = 1e9, direct_seconds = 1e9;
  long failed = 0;
  for (auto _ : state) {
    read_directly(statement);  // neither side pays for a cold start
    for (int round = 0; round < kRounds; ++round) {
      dialog_seconds = std::min(dialog_seconds, seconds_of([&] {
                                  if (list_in_dialog(field) != kValues) ++failed;
                                }));
      direct_seconds = std::min(direct_seconds, seconds_of([&] {
                                  if (read_directly(statement) != kValues) ++failed;
                                }));
    }
    state.SetIterationTime(dialog_seconds);
  }
  if (failed) state.SkipWithError("a reading failed");
  state.counters["ms_dialog"] = dialog_seconds * 1e3;
  state.counters["baseline_ms"] = direct_seconds * 1e3;
  state.counters["ratio"] = dialog_seconds / direct_seconds;
  state.counters["limit"] = 4.0;
}

// Paths in 100 folders, in a scrambled but fixed order.
std::vector<std::string> scrambled_paths() {
  std::vector<std::string> paths;
  for (int i = 0; i < kKeys; ++i) {
    const int n = static_cast<int>((static_cast<uint64_t>(i) * 35761u) % kKeys);  // 35761 is prime to kKeys
    paths.push_back("C:\\Program Files\\Folder" + std::to_string(n % 100) + "\\App" + std::to_string(n) + ".exe");
  }
  return paths;
}

struct file_name_less {
  bool operator()(const std::string& a, const std::string& b) const {
    return icmp_ex_texts(a.c_str(), b.c_str(), true) < 0;
  }
};

void BM_SortedMapInserts(benchmark::State& state) {
  const std::vector<std::string> paths = scrambled_paths();
  double map_seconds = 0, std_seconds = 0;
  size_t counts[2] = {};
  for (auto _ : state) {
    map_seconds = seconds_of([&] {
      sorted_text_map map;
      set_icmp_ex_file_name_order(true);
      for (const std::string& p : paths) insert_sorted_text(map, p.c_str());
      counts[0] = static_cast<size_t>(map.count);
    });
    std_seconds = seconds_of([&] {
      std::map<std::string, long, file_name_less> map;
      for (const std::string& p : paths) {
        auto [at, fresh] = map.try_emplace(p, 0);
        if (!fresh) const_cast<std::string&>(at->first) = p;
      }
      counts[1] = map.size();
    });
    state.SetIterationTime(map_seconds);
  }
  state.counters["keys"] = static_cast<double>(counts[0]);
  state.counters["baseline_keys"] = static_cast<double>(counts[1]);
  if (counts[0] != counts[1] || counts[0] != kKeys) state.SkipWithError("the maps differ");
  state.counters["ms_map"] = map_seconds * 1e3;
  state.counters["baseline_ms"] = std_seconds * 1e3;
  state.counters["ratio"] = map_seconds / std_seconds;
  state.counters["limit"] = 3.0;
}

bool set_up_engine() {
  g_engine = logbench::bind_engine(g_folder);
  if (!g_engine) return false;
  if (!logbench::create_table(g_engine, "vals", {{"Text", 3, field_type::string}})) return false;
  std::vector<logbench::record_fields> records;
  for (int i = 0; i < kValues; ++i) records.push_back({{3, "value " + std::to_string(i)}});
  return logbench::add_records(g_engine, "vals", records);
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_folder = logbench::module_folder(root, "logview_value_dialogs");
  if (!set_up_engine()) {
    std::fprintf(stderr, "the engine could not be set up\n");
    return 1;
  }
  BENCHMARK(BM_ValuesListed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_SortedMapInserts)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  release_log_database(g_engine);
  unbind_data_engine();
  return 0;
}
