// bench-libs: logview_columns
// The grid's live rows against baselines timed in the same run:
// - one live result turned into a row (the section copy the live-records
//   handler makes, the timer's hand-over, the checked read and the
//   formatting of every column through a one-record query), against
//   formatting the same record's columns with field_info::get_text from a
//   record set (≤ 2×);
// - the grid's live-records handler alone (the section's lock, the copy
//   into the queue, the unlock; the platform's message dispatch left out),
//   against a 10,240-byte memcpy (≤ 3×).
// Each side runs three rounds in turn and the fastest counts. "ratio" is
// the measured side's time over the baseline's, "limit" the most it may be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <commctrl.h>
#include <hb_testing.h>
#include <windows.h>

#include "bench_root.h"
#include "grid_bench_view.h"
#include "grid/grid_ctrl.h"
#include "grid/live_rows.h"
#include "interfaces/engine_records.h"
#include "interfaces/field_types.h"
#include "interfaces/log_access_protocol.h"
#include "logview_engine.h"
#include "module/log_testing.h"

namespace {

constexpr int kColumns = 10;
// Short blocks, the two sides alternating, the best of many: on a shared
// machine both then meet the same moments of contention.
constexpr int kRounds = 60;
constexpr int kRepeat = 250;

std::string g_folder;
harbelt_data2* g_engine = nullptr;

// A host's notify window with the channel's sections, so that the grid is
// live and its handler has a section to copy.
struct bench_host {
  HANDLE objects[8] = {};
  void* views[4] = {};
  HWND window = nullptr;
  bool create(const char* name, uint32_t size, int slot) {
    const std::string mutex_name = std::string("mutex_") + name;
    objects[2 * slot] = CreateMutexA(nullptr, FALSE, mutex_name.c_str());
    objects[2 * slot + 1] = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    views[slot] = objects[2 * slot + 1] ? MapViewOfFile(objects[2 * slot + 1], FILE_MAP_ALL_ACCESS, 0, 0, size) : nullptr;
    return views[slot] != nullptr;
  }
  bool up() {
    window = CreateWindowExA(0, "STATIC", "Harbelt Notify Window", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const UINT number = RegisterWindowMessageA("bench request");
    if (!window || !create(channel_names::request_number, 4, 0) || !create(channel_names::reply, reply_layout::size, 1))
      return false;
    std::memcpy(views[0], &number, 4);
    return true;
  }
  ~bench_host() {
    for (void* v : views)
      if (v) UnmapViewOfFile(v);
    for (HANDLE h : objects)
      if (h) CloseHandle(h);
    if (window) DestroyWindow(window);
  }
};

void pump_until_open(grid_ctrl& grid) {
  MSG msg;
  while (grid.state() != view_state::open) {
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) break;
    DispatchMessageA(&msg);
  }
  grid.wait_for_fetch_end();
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

// The live-records section as the engine writes it for the first record.
std::vector<uint8_t> result_of_first_record(harbelt_log2* set, uint32_t generation) {
  std::vector<uint8_t> out(reply_layout::size, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
  int count = 0;
  set->get_field_count(&count);
  put(0, reply_status::record);
  put(4, static_cast<uint32_t>(count));
  put(8, sizeof(live_echo));
  live_echo echo{2, 1, generation};
  std::memcpy(out.data() + 12, &echo, sizeof echo);
  size_t at = 24;
  for (int i = 0; i < count; ++i) {
    field_description d;
    set->get_field_description(i, &d);
    uint32_t size = 4096;
    std::vector<uint8_t> value(size);
    if (set->get_field_by_index(i, value.data(), &size) != 0) size = 0;
    put(at, d.field_id);
    put(at + 4, d.type_code);
    if (d.label) std::strncpy(reinterpret_cast<char*>(out.data() + at + 8), d.label, 63);
    put(at + 72, size);
    std::memcpy(out.data() + at + 76, value.data(), size);
    at += 76 + size;
  }
  return out;
}

double record_from_record_set(bench_view& view) {
  char text[4096];
  uint8_t value[4096];
  harbelt_log2* set = view.grid.query();
  return logbench::seconds_of([&] {
    for (int n = 0; n < kRepeat; ++n)
      for (int i = 0; i < kColumns; ++i) {
        field_info* field = view.grid.find_column_by_query_index(i);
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
  });
}

// As the grid takes a result: the handler's copy into a recycled queue
// entry, the timer's hand-over, the checked read and the parse into a row.
double record_from_live_result(bench_view& view, const std::vector<uint8_t>& section) {
  row_cache row;
  live_result result;
  std::vector<std::unique_ptr<fetch_result_delay>> queue, spare;
  spare.push_back(std::make_unique<fetch_result_delay>());
  return logbench::seconds_of([&] {
    for (int n = 0; n < kRepeat; ++n) {
      std::unique_ptr<fetch_result_delay> entry = std::move(spare.back());
      spare.pop_back();
      entry->data.assign(section.begin(), section.end());
      queue.push_back(std::move(entry));
      auto drained = std::move(queue);
      queue.clear();
      for (auto& taken : drained) {
        if (!read_live_result(taken->data.data(), taken->data.size(), kColumns + 1, result)) return;
        view.grid.parse_record(row, result);
        benchmark::DoNotOptimize(row.texts.data());
        spare.push_back(std::move(taken));
      }
    }
  });
}

void BM_LiveResultToRow(benchmark::State& state) {
  bench_view view("Conns");
  view.grid.open_query(false);
  pump_until_open(view.grid);
  harbelt_log2* set = view.grid.query();
  set->move_first();
  const std::vector<uint8_t> section = result_of_first_record(set, view.grid.query_generation());
  double live_time = 1e9, direct_time = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      set->move_first();
      direct_time = std::min(direct_time, record_from_record_set(view));
      live_time = std::min(live_time, record_from_live_result(view, section));
    }
    state.SetIterationTime(live_time);
  }
  row_cache row;
  live_result result;
  if (!read_live_result(section.data(), section.size(), kColumns + 1, result) ||
      view.grid.parse_record(row, result) == -1 || row.texts.size() < kColumns)
    state.SkipWithError("the live result was not read");
  state.counters["us_per_row"] = live_time * 1e6 / kRepeat;
  state.counters["baseline_us"] = direct_time * 1e6 / kRepeat;
  state.counters["ratio"] = live_time / direct_time;
  state.counters["limit"] = 2.0;
}

void BM_LiveRecordsHandler(benchmark::State& state) {
  bench_host host;
  if (!host.up()) {
    state.SkipWithError("no host sections");
    return;
  }
  WritePrivateProfileStringA("Conns", "EnableDBNotify", "yes", (g_folder + "hb_log.ini").c_str());
  bench_view view("Conns");
  view.grid.open_query(false);
  pump_until_open(view.grid);
  if (!view.grid.live()) {
    state.SkipWithError("the grid is not live");
    return;
  }
  std::vector<uint8_t> source(reply_layout::size, 1), target(reply_layout::size);
  // The timer drains the queue every 100 ms: a handful of results wait at
  // most. Batches of kBatch messages are timed, the drain between them not.
  constexpr int kBatch = 8;
  double handler_time = 1e9, copy_time = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      copy_time = std::min(copy_time, logbench::seconds_of([&] {
                             for (int n = 0; n < kRepeat; ++n) {
                               std::memcpy(target.data(), source.data(), target.size());
                               benchmark::ClobberMemory();
                             }
                           }));
      double total = 0;
      for (int n = 0; n < kRepeat; n += kBatch) {
        total += logbench::seconds_of([&] {
          for (int k = 0; k < kBatch; ++k) view.grid.process_message(msg_reply_ready, 0, 0);
        });
        // The queued copies (all zeros: dropped) are drained outside the timing.
        view.grid.on_timer(7777);
      }
      handler_time = std::min(handler_time, total);
    }
    state.SetIterationTime(handler_time);
  }
  state.counters["us_per_message"] = handler_time * 1e6 / kRepeat;
  state.counters["baseline_us"] = copy_time * 1e6 / kRepeat;
  state.counters["ratio"] = handler_time / copy_time;
  state.counters["limit"] = 3.0;
}

bool set_up() {
  g_engine = logbench::bind_engine(g_folder);
  if (!g_engine) return false;
  const std::string ini = g_folder + "hb_log.ini";
  return logbench::make_conns_table(g_engine, ini, 100);
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_folder = logbench::module_folder(root, "logview_live");
  if (!set_up()) {
    std::fprintf(stderr, "the engine or its table could not be set up\n");
    return 1;
  }
  BENCHMARK(BM_LiveResultToRow)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_LiveRecordsHandler)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  log_test_bind_engine(nullptr);
  release_log_database(g_engine);
  unbind_data_engine();
  return 0;
}
