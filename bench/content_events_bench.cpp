// bench-libs: contentguard_object
// The active-content plug-in's web events: 100,000 counted events through
// on_event into "web_log" over the logging engine, against a baseline that
// makes the same counter calls, the same request-text and date look-ups of
// the same quiet fake host and writes the same rows through the same record
// set (opened by hb_log_impl::open), with no listener on either side
// (≤ 1.5×). "ratio" is on_event's time over the baseline's.
#include <benchmark/benchmark.h>

#include <hb_testing.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <windows.h>

#include "active_content.h"
#include "base/trace_log.h"
#include "bench_root.h"
#include "quiet_rules.h"
#include "content_events.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"

namespace {

// CONTENT_EVENTS=n runs fewer for a quick look.
int event_count() {
  const char* given = std::getenv("CONTENT_EVENTS");
  // atoi yields 0 for text that is not a number, so an unset, unreadable, zero or negative
  // CONTENT_EVENTS falls back to 100,000, while "5000" runs 5,000.
  const int n = given ? std::atoi(given) : 0;
  return n > 0 ? n : 100000;
}
// Counted codes with their items, taken in turn.
constexpr struct {
  // The baseline takes its item from this table instead of deriving it from the code, so each pair
  // must match what on_event picks for that code, or the two sides count and write different
  // things. Eleven pairs over 100,000 events make 9,090 full turns and ten more, so the last pair
  // is used once less than the others.
  uint8_t code;
  int item;
} kCodes[] = {{1, 12}, {2, 1}, {3, 8}, {4, 9}, {5, 2}, {7, 4}, {9, 0}, {13, 7}, {35, 5}, {36, 6}, {40, 3}};

double seconds_of(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::filesystem::path out_dir() {
  if (const char* given = std::getenv("HB_OUT_DIR"); given && *given) return given;
  // An empty HB_OUT_DIR counts as unset. The fallback climbs two levels from the executable, so
  // /build/bench/x gives /build/out.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "out";
}

// The host's services without a journal: one known request.
struct quiet_requests : request_info_service {
  request_info_record known;
  quiet_requests() { known.text = "www.site.example/page.html"; }
  // Only handle 1 resolves and only id 7 leads to it, so the event's request_id must be 7 for
  // either side to get the request text.
  const request_info_record* record(uintptr_t handle) override { return handle == 1 ? &known : nullptr; }
  uintptr_t find(uint32_t id) override { return id == 7 ? 1 : 0; }
};

struct quiet_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  // The engine's data interface needs both ids to match, while the two services ignore iid. Each
  // service is cast to its interface before it becomes a void pointer, so that the address is the
  // interface's own and not that of the concrete object.
  void* get_plugin(const GUID& id, const GUID& iid) override {
    if (id == engine_plugin_id && iid == IID_harbelt_data2) return data;
    if (id == engine_service_id) return static_cast<engine_service*>(&rules);
    if (id == request_info_service_id) return static_cast<request_info_service*>(&requests);
    return nullptr;
  }
  int32_t query(int, const void*, uint32_t, void*, uint32_t) override { return 0; }
  harbelt_data2* data = nullptr;
  quiet_rules rules;
  quiet_requests requests;
};

void BM_CountedEvents(benchmark::State& state) {
  trace_log::set_flags(0);
  const std::string folder = std::string(HbRootPath()) + "/engine/";
  std::filesystem::create_directories(folder);
  std::error_code failed;
  // Copying onto an existing file also sets the error code. A failed copy, load or entry look-up
  // ends as a null engine and the one skip message below.
  std::filesystem::copy_file(out_dir() / "hb_data.dll", folder + "hb_data.dll", failed);
  HMODULE data_module = failed ? nullptr : LoadLibraryA((folder + "hb_data.dll").c_str());
  auto entry = data_module ? reinterpret_cast<get_harbelt_plugin_fn>(
                                 reinterpret_cast<void (*)()>(GetProcAddress(data_module, "HarbeltGetPlugin")))
                           : nullptr;
  harbelt_plugin* engine = entry ? entry() : nullptr;
  if (!engine) return state.SkipWithError("no hb_data.dll");
  quiet_host host;
  engine->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  // This must be set before the plug-in is attached and opened, as get_plugin hands out null for
  // the engine's data interface until then.
  host.data = static_cast<harbelt_data2*>(engine->query_interface(IID_harbelt_data2));
  if (!host.data || host.data->connect(connect_mode::open) != 0) return state.SkipWithError("no database");

  auto* plugin = new active_content();
  plugin->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  plugin->command(plugin_command_set, plugin_command::start, nullptr, 0);
  if (!plugin->open()) return state.SkipWithError("no web_log");
  harbelt_log2* set = plugin->record_set();
  // The detail text sits directly behind the record in one zeroed, suitably aligned buffer; the
  // record, 10 characters and the terminator must fit in the 64 bytes.
  alignas(host_event_record) char bytes[64] = {};
  auto* event = new (bytes) host_event_record;
  event->category = 6;
  event->request_id = 7;
  event->time_low = 0x12345678;
  event->time_high = 0x01DC0000;
  std::strcpy(bytes + sizeof(host_event_record), "blocked.js");
  const uint32_t text_length = static_cast<uint32_t>(std::strlen("blocked.js"));
  const int kEvents = event_count();
  double events_seconds = 0, baseline_seconds = 0;
  for (auto _ : state) {
    events_seconds = seconds_of([&] {
      for (int i = 0; i < kEvents; ++i) {
        event->code = kCodes[i % std::size(kCodes)].code;
        plugin->on_event(event);
      }
    });
    baseline_seconds = seconds_of([&] {
      engine_service* rules = &host.rules;
      for (int i = 0; i < kEvents; ++i) {
        const int32_t item = kCodes[i % std::size(kCodes)].item;
        plugin->pane.increment_counter(static_cast<unsigned>(item), 1);
        // The buffer starts zeroed, so a look-up that writes nothing leaves an empty string for
        // strlen.
        char request[200] = {};
        get_request_text(&host.requests, event->request_id, request, sizeof request);
        const double date = rules->time_to_date(event->time_low, event->time_high);
        if (set->add_new() != 0) continue;
        set->set_field(kFieldEventType, &item, sizeof item);
        set->set_field(kFieldDateTime, &date, sizeof date);
        set->set_field(kFieldUrl, request, static_cast<uint32_t>(std::strlen(request)));
        set->set_field(kFieldDetails, bytes + sizeof(host_event_record), text_length);
        set->update(nullptr);
      }
    });
    state.SetIterationTime(events_seconds);
  }
  // The count is taken after both loops and covers the rows of either side.
  int rows = 0;
  set->get_record_count(&rows);
  state.counters["rows"] = rows;
  state.counters["us_per_event"] = events_seconds * 1e6 / kEvents;
  state.counters["baseline_us"] = baseline_seconds * 1e6 / kEvents;
  state.counters["ratio"] = events_seconds / baseline_seconds;
  state.counters["limit"] = 1.5;
  // The plug-in goes first because its record set works on the engine's database. Both must detach
  // before host, the local object they were attached to, is destroyed.
  plugin->command(plugin_command_set, plugin_command::stop, nullptr, 0);
  plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  plugin->release();
  host.data->connect(connect_mode::close);
  engine->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  engine->release();
}
// One iteration is enough, as the body loops over the events itself; manual time reports
// on_event's loop alone, leaving set-up and baseline out.
BENCHMARK(BM_CountedEvents)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
