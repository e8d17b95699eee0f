// bench-libs: logview_columns
// hb_log's columns against baselines timed in the same run:
// - 1,000,000 port cells with service names from a 1,000-entry TCP
//   tokenizer (hb_cmn's stand-in, its entries from the root's
//   "hb_cmn.lst"), the protocol read from the row of a real record set,
//   against the same cells with names off (≤ 5×);
// - binding and loading 200 columns defined in "hb_log.ini", against 200
//   GetPrivateProfileStringA reads of their "Fields" keys (≤ 2×), and
//   against the 400 reads a load makes ("ratio_to_both_reads").
// Each side runs five rounds in turn and the fastest counts.
// "ratio" is the measured side's time over the baseline's, "limit" the
// most it may be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "columns/field_info.h"
#include "fields/field_factory.h"
#include "interfaces/field_types.h"
#include "logview_engine.h"
#include "module/log_testing.h"

namespace {

constexpr int kCells = 1000000;
constexpr int kServices = 1000;
constexpr uint32_t kFirstService = 20000;
constexpr int kColumns = 200;
// Rounds of each side taken in turn; the fastest of each counts, so that
// a busy moment of the machine weighs on neither.
constexpr int kRounds = 5;

std::string g_folder;
std::string g_ini;
harbelt_data2* g_engine = nullptr;

// The grid's two columns: the row's protocol and the port.
struct port_view {
  field_info_list columns;
  field_info* port = nullptr;
  port_view() {
    field_description protocol_description, port_description;
    protocol_description.label = "fld_1_6";
    protocol_description.field_id = 1;
    protocol_description.type_code = field_type::protocol;
    port_description.label = "fld_2_7";
    port_description.field_id = 2;
    port_description.type_code = field_type::port;
    auto* protocol = new field_info;
    protocol->bind_column(0, &protocol_description, nullptr);
    port = new field_info;
    port->bind_column(1, &port_description, nullptr);
    columns.add(protocol);
    columns.add(port);
    port->set_column_list(&columns);
  }
};

double time_port_cells(bool aliases, harbelt_log2* records, long* failed) {
  WritePrivateProfileStringA("Settings", "ShowPortAliase", aliases ? "yes" : "no", g_ini.c_str());
  port_view view;
  auto field = find_field_type_token("TEXT_PORT")->create();
  field->set_owner(view.port);
  field->load_options();
  char text[4096];
  uint32_t port = 0;
  field_value_request request;
  request.value = reinterpret_cast<uint8_t*>(&port);
  request.text = text;
  request.text_size = sizeof text;
  request.record = records;
  // One cell first, so that the names are read before the clock runs.
  port = kFirstService;
  request.value_length = 4;
  request.mode = value_mode::display | value_mode::value_supplied;
  field->format_value(&request);
  if (aliases && std::strcmp(text, "svc20000") != 0) ++*failed;
  return logbench::seconds_of([&] {
    for (int i = 0; i < kCells; ++i) {
      port = kFirstService + static_cast<uint32_t>(i % kServices);
      request.value_length = 4;
      if (!field->format_value(&request)) ++*failed;
      benchmark::DoNotOptimize(text);
    }
  });
}

void BM_PortCells(benchmark::State& state) {
  harbelt_log2* records = nullptr;
  if (g_engine->open_query("select fld_1_6, fld_2_7 from conn", query_flag::read_only, &records) !=
          0 ||
      records->move_first() != 0) {
    state.SkipWithError("no record set");
    return;
  }
  long failed = 0;
  double named = 0, numbers = 0;
  named = numbers = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      numbers = std::min(numbers, time_port_cells(false, records, &failed));
      named = std::min(named, time_port_cells(true, records, &failed));
    }
    state.SetIterationTime(named);
  }
  records->Release();
  if (failed) state.SkipWithError("a cell failed");
  state.counters["ns_per_cell"] = named * 1e9 / kCells;
  state.counters["baseline_ns"] = numbers * 1e9 / kCells;
  state.counters["ratio"] = named / numbers;
  state.counters["limit"] = 5.0;
}

void BM_BindAndLoad200Columns(benchmark::State& state) {
  std::vector<std::string> aliases;
  for (int i = 0; i < kColumns; ++i) aliases.push_back("fld_" + std::to_string(1000 + i) + "_7");
  long failed = 0;
  double loading = 0, reading = 0;
  double mapping = 1e9;
  loading = reading = 1e9;
  for (auto _ : state) {
    for (int round = 0; round < kRounds; ++round) {
      loading = std::min(loading, logbench::seconds_of([&] {
                           field_info_list columns;
                           for (int i = 0; i < kColumns; ++i) {
                             auto* column = new field_info;
                             field_description description;
                             description.label = aliases[i].c_str();
                             description.field_id = static_cast<uint32_t>(1000 + i);
                             description.type_code = field_type::long_int;
                             column_names names{};
                             names.table = "logs";
                             names.column = aliases[i].c_str();
                             names.type_name = "INTEGER";
                             column->bind_column(i, &description, &names);
                             column->set_default_position(i);
                             columns.add(column);
                             column->set_column_list(&columns);
                             if (!column->load("VISIBLE, 1, 80")) ++failed;
                           }
                         }));
      reading = std::min(reading, logbench::seconds_of([&] {
                           char value[1025];
                           for (int i = 0; i < kColumns; ++i) {
                             const std::string key = std::to_string(1000 + i);
                             GetPrivateProfileStringA("Fields", key.c_str(), "", value,
                                                      sizeof value, g_ini.c_str());
                             benchmark::DoNotOptimize(value);
                           }
                         }));
      // A load reads two keys per column, its "AliaseToIDMapping" entry and
      // its definition: the ratio to those reads shows what the rest costs.
      mapping = std::min(mapping, logbench::seconds_of([&] {
                           char value[1025];
                           for (int i = 0; i < kColumns; ++i) {
                             const std::string key = std::to_string(1000 + i);
                             GetPrivateProfileStringA("AliaseToIDMapping", key.c_str(), "", value,
                                                      sizeof value, g_ini.c_str());
                             benchmark::DoNotOptimize(value);
                           }
                         }));
    }
    state.SetIterationTime(loading);
  }
  state.counters["ratio_to_both_reads"] = loading / (reading + mapping);
  if (failed) state.SkipWithError("a column did not load");
  state.counters["us_per_column"] = loading * 1e6 / kColumns;
  state.counters["baseline_us"] = reading * 1e6 / kColumns;
  state.counters["ratio"] = loading / reading;
  state.counters["limit"] = 2.0;
}

bool set_up() {
  g_ini = g_folder + "hb_log.ini";
  // hb_cmn from the folder the Paths key names for the host's engine.
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", 0, nullptr,
                      0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  const std::string engine_path = (logbench::out_dir() / "engine.dll").string();
  RegSetValueExA(key, "engine.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(engine_path.c_str()),
                 static_cast<DWORD>(engine_path.size() + 1));
  RegCloseKey(key);
  std::ofstream services(std::string(HbRootPath()) + "/hb_cmn.lst");
  for (int i = 0; i < kServices; ++i)
    services << "tcp," << kFirstService + static_cast<uint32_t>(i) << ",svc" << kFirstService + i
             << "\n";
  services.close();
  for (int i = 0; i < kColumns; ++i) {
    const std::string id = std::to_string(1000 + i);
    const std::string definition = "\"Column " + id + "\", VISIBLE|FORMAT_LEFT, 80, TEXT_LONG, ";
    WritePrivateProfileStringA("Fields", id.c_str(), definition.c_str(), g_ini.c_str());
  }
  g_engine = logbench::bind_engine(g_folder);
  if (!g_engine) return false;
  if (!logbench::create_table(
          g_engine, "conn",
          {{"Protocol", 1, field_type::dword}, {"Port", 2, field_type::long_int}}))
    return false;
  const uint32_t tcp = 6, port = kFirstService;
  return logbench::add_records(g_engine, "conn",
                               {{{1, std::string(reinterpret_cast<const char*>(&tcp), 4)},
                                 {2, std::string(reinterpret_cast<const char*>(&port), 4)}}});
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  g_folder = logbench::module_folder(root, "logview_columns");
  if (!set_up()) {
    std::fprintf(stderr, "the engine or hb_cmn could not be set up\n");
    return 1;
  }
  BENCHMARK(BM_PortCells)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_BindAndLoad200Columns)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  log_test_bind_engine(nullptr);
  release_log_database(g_engine);
  unbind_data_engine();
  return 0;
}
