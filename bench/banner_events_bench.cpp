// bench-libs: bannerguard_object
// The banner blocker's block events: 100,000 keyword blocks through on_event (event 13, then 27 for
// the same request, so the map of held blocks is used), against a baseline that writes the same
// rows through the same record set (opened by the plug-in's log writer; no listener on either side)
// with the same time conversion and counter increments (≤ 1.5×). The sides alternate in blocks of
// 10,000, the best block of each kept; "ratio" is on_event's time over the baseline's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "ads_view.h"
#include "bench_blocks.h"
#include "bench_root.h"
#include "quiet_rules.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"

namespace {

// Times a plug-in object handling pairs of host events against rows written by hand into the
// record set it opened. BM_BlockEvents attaches the data engine and ads_view to one bench_host,
// whose get_plugin offers the rules and the engine's interfaces. The database is opened before the
// plug-in starts and opens its log, and at the end the plug-in is released before the engine. The
// event buffers are built beforehand and used again in each block, so building them is not timed.
constexpr int kBlocks = 50000;
// kBlocks / kPerBlock gives the rounds for best_of, 10 here. Keep it a whole number, as integer
// division drops a remainder.
constexpr int kPerBlock = 5000;
constexpr double kGoal = 1.5;

struct bench_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID& id, const GUID& iid) override {
    // The cast to engine_service comes before the conversion to void*, so that the address is that
    // of the interface the caller asked for.
    if (id == engine_service_id && iid == engine_service_interface_id)
      return static_cast<engine_service*>(&rules);
    // engine stays null until the data module is loaded; before that the request falls through to
    // nullptr.
    if (id == engine_plugin_id && engine) return engine->query_interface(iid);
    return nullptr;
  }
  int32_t query(int, const void*, uint32_t, void*, uint32_t) override { return 0; }
  quiet_rules rules;
  harbelt_plugin* engine = nullptr;
};

// Without HB_OUT_DIR, or with it empty, the folder is found from the program's own path:
// /a/bench/x leads to /a/out.
std::filesystem::path out_dir() {
  if (const char* given = std::getenv("HB_OUT_DIR"); given && *given) return given;
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "out";
}

std::vector<char> event(uint8_t code, uint32_t request, const std::string& payload) {
  // The two extra zero bytes end the payload even when it is empty. Payload sizes come from
  // size(), so zeros inside the text are copied too.
  std::vector<char> bytes(sizeof(host_event_record) + payload.size() + 2, '\0');
  host_event_record head;
  head.category = 6;
  head.code = code;
  head.request_id = request;
  // The baseline passes these same two halves to time_to_date; change them together, or the sides
  // convert different dates.
  head.time_low = 0x2a3b4c5d;
  head.time_high = 0x01c9a0f0;
  std::memcpy(bytes.data(), &head, sizeof head);
  std::memcpy(bytes.data() + sizeof head, payload.data(), payload.size());
  return bytes;
}

void BM_BlockEvents(benchmark::State& state) {
  // HARBELT_ROOT must be set by now, since a std::string cannot be made from a null pointer.
  const std::string folder = std::string(getenv("HARBELT_ROOT")) + "/engine/";
  std::filesystem::create_directories(folder);
  // Without overwrite_existing, a library already in the folder would make copy_file throw.
  std::filesystem::copy_file(out_dir() / "hb_data.dll", folder + "hb_data.dll",
                             std::filesystem::copy_options::overwrite_existing);
  HMODULE data_module = LoadLibraryA((folder + "hb_data.dll").c_str());
  if (!data_module) return state.SkipWithError("no engine");
  bench_host host;
  host.engine = reinterpret_cast<get_harbelt_plugin_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(data_module, "HarbeltGetPlugin")))();
  host.engine->command(plugin_command_set, plugin_command::attach,
                       static_cast<harbelt_core*>(&host), 0);
  auto* data = static_cast<harbelt_data2*>(host.engine->query_interface(IID_harbelt_data2));
  if (!data || data->connect(connect_mode::open) != 0) return state.SkipWithError("no database");
  auto* plugin = new ads_view;
  plugin->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  plugin->command(plugin_command_set, plugin_command::start, nullptr, 0);
  if (!plugin->open()) return state.SkipWithError("the log does not open");

  const std::string details = "http://ads.example.com/banner/468x60/creative.gif";
  std::vector<std::vector<char>> holds, pictures;
  for (int i = 0; i < kPerBlock; ++i) {
    // Address, zero, keyword, zero. The zeros are added as chars, because a "\0" literal would add
    // nothing. The request number pairs this event with the picture event of the same index, and
    // the numbers start from 0 again in every block.
    holds.push_back(event(13, static_cast<uint32_t>(i), details + '\0' + "banner" + '\0'));
    pictures.push_back(event(27, static_cast<uint32_t>(i), ""));
  }
  harbelt_log2* records = plugin->record_set();
  const int32_t reason = 12;
  std::array<double, 2> best{};
  for (auto _ : state) {
    best = benchblocks::best_of<2>(
        kBlocks / kPerBlock,
        {[&] {
           return benchblocks::seconds_of([&] {
             for (int i = 0; i < kPerBlock; ++i) {
               // Each 13 is followed at once by the 27 with its request number, so the pairs do
               // not overlap.
               plugin->command(plugin_command_set, plugin_command::host_event, holds[i].data(), 0);
               plugin->command(plugin_command_set, plugin_command::host_event, pictures[i].data(),
                               0);
             }
           });
         },
         [&] {
           return benchblocks::seconds_of([&] {
             for (int i = 0; i < kPerBlock; ++i) {
               plugin->pane.increment_counter(12, 1);
               const double date = host.rules.time_to_date(0x2a3b4c5d, 0x01c9a0f0);
               // add_new begins the row, the fields follow, and update ends it. The address fills
               // both text fields, with its length given without a terminator.
               records->add_new();
               records->set_field(20002, &reason, sizeof reason);
               records->set_field(20003, details.data(), static_cast<uint32_t>(details.size()));
               records->set_field(20004, details.data(), static_cast<uint32_t>(details.size()));
               records->set_field(20005, &date, sizeof date);
               records->update(nullptr);
             }
           });
         }});
    // best[0] covers one block of 5,000, so it is scaled by 10 to stand for all 50,000; it is the
    // fastest block multiplied, not a measured sum.
    state.SetIterationTime(best[0] * (kBlocks / kPerBlock));
  }
  // A best block of 0.05 seconds, for example, would give 10 microseconds per event pair.
  state.counters["us_per_block"] = best[0] * 1e6 / kPerBlock;
  benchblocks::report(state, best[0] / best[1], "baseline_us_per_block", best[1] * 1e6 / kPerBlock,
                      kGoal);
  // The plug-in is stopped, detached and released while the host and the engine behind it still
  // exist; the engine goes last.
  plugin->command(plugin_command_set, plugin_command::stop, nullptr, 0);
  plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  plugin->release();
  host.engine->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  host.engine->release();
}
// Runs once, as best_of already repeats the blocks and the function loads and releases the modules
// itself.
BENCHMARK(BM_BlockEvents)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
