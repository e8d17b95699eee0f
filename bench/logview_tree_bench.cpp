// bench-libs: logview_columns
// hb_log's tree of log views: opening the plug-in object over an
// "hb_log.ini" of 1,000 node sections (Main, 10 groups, 989 views, each with
// a display name, a table and the keys the grid reads), against reading the
// same sections with the private-profile functions alone (the section names,
// then each section's lines), the fastest of three rounds of each, taken in
// turn. "ratio" is the open's time over the baseline's, "limit" the most it
// may be (2).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "base/trace_log.h"
#include "bench_root.h"
#include "logview_engine.h"
#include "module/log_module.h"
#include "module/log_testing.h"
#include "plugin/snapin_data.h"

namespace {

constexpr int kGroups = 10;
constexpr int kSections = 1000;
constexpr int kRounds = 3;
constexpr DWORD kBuffer = 32000;

using logbench::seconds_of;

std::string g_ini;

void write_settings_file() {
  std::string text = "[Main]\nDisplayName=Firewall Logs\nChilds=";
  for (int g = 0; g < kGroups; ++g) text += (g ? ",G" : "G") + std::to_string(g);
  text += "\n";
  int views = kSections - 1 - kGroups;
  for (int g = 0; g < kGroups; ++g) {
    text += "[G" + std::to_string(g) + "]\nDisplayName=Group " + std::to_string(g) + "\nChilds=";
    for (int v = g; v < views; v += kGroups) text += (v == g ? "S" : ",S") + std::to_string(v);
    text += "\n";
  }
  for (int v = 0; v < views; ++v) {
    text += "[S" + std::to_string(v) + "]\nDisplayName=View " + std::to_string(v) +
            "\nDataTable=hb_connections\nCanAddFilter=yes\nEnableDBNotify=no\nMaxRecordCount=1000\n";
  }
  FILE* f = std::fopen(g_ini.c_str(), "w");
  if (!f) return;
  std::fputs(text.c_str(), f);
  std::fclose(f);
}

// What the open reads, without building anything.
size_t read_sections() {
  std::vector<char> names(kBuffer, '\0'), lines(kBuffer, '\0');
  GetPrivateProfileSectionNamesA(names.data(), kBuffer, g_ini.c_str());
  size_t count = 0;
  for (const char* name = names.data(); *name; name += std::strlen(name) + 1) {
    GetPrivateProfileSectionA(name, lines.data(), kBuffer, g_ini.c_str());
    ++count;
  }
  return count;
}

size_t count_nodes(snapin_data& plugin, plugin_node node) {
  size_t n = 0;
  for (; node; node = plugin.get_next_sibling(node, 0)) n += 1 + count_nodes(plugin, plugin.get_first_child(node));
  return n;
}

int no_box(void*, HWND, LPCSTR, LPCSTR, UINT) {
  return IDOK;
}

void BM_OpenTree(benchmark::State& state) {
  auto* plugin = static_cast<snapin_data*>(create_snapin_data());
  bool wrong = false;
  double open_seconds = 0, read_seconds = 0;
  for (auto _ : state) {
    // Once beforehand, so that the keys the nodes write back are already there.
    plugin->open();
    wrong = count_nodes(*plugin, plugin->get_root()) != static_cast<size_t>(kSections) ||
            read_sections() != static_cast<size_t>(kSections);
    open_seconds = read_seconds = 1e9;
    for (int round = 0; round < kRounds; ++round) {
      open_seconds = std::min(open_seconds, seconds_of([&] { plugin->open(); }));
      read_seconds = std::min(read_seconds, seconds_of([&] { benchmark::DoNotOptimize(read_sections()); }));
    }
    state.SetIterationTime(open_seconds);
  }
  plugin->close();
  plugin->release();
  if (wrong) state.SkipWithError("the tree or the sections were not all there");
  state.counters["open_ms"] = open_seconds * 1e3;
  state.counters["baseline_ms"] = read_seconds * 1e3;
  state.counters["ratio"] = open_seconds / read_seconds;
  state.counters["limit"] = 2;
}

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  if (!root.ok()) return 1;
  std::string folder = logbench::module_folder(root, "logview_tree");
  g_ini = folder + "hb_log.ini";
  write_settings_file();
  // No engine here: the open's error box is answered at once.
  HbSetMessageBoxHandler(no_box, nullptr);
  BENCHMARK(BM_OpenTree)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
