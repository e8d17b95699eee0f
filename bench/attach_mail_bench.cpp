// bench-libs: attachguard_settings hb_interfaces
// attachguard's mail processing: 100,000 attachments (a name header, the
// start and the end, renamed and reported) through process_event into
// "email_log" over the logging engine, with a fake engine library whose
// event list and report service only count. The baseline writes the same
// rows through the same record set, makes the same two counter increments,
// the same two file type look-ups and string loads per report, and hands
// the same number of prepared containers and reports to the same fake
// services (≤ 1.5×). "ratio" is process_event's time over the baseline's.
#include <benchmark/benchmark.h>

#include <hb_testing.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "attach_mail_engine.h"
#include "attachguard_ids.h"
#include "bench_root.h"
#include "quiet_rules.h"
#include "file_protect.h"
#include "file_type_info.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/report_record.h"
#include "plugin_fw/mfc/event_container.h"

namespace {

namespace fs = std::filesystem;

// ATTACH_EVENTS=n runs fewer for a quick look.
int attachment_count() {
  const char* given = std::getenv("ATTACH_EVENTS");
  const int n = given ? std::atoi(given) : 0;
  return n > 0 ? n : 100000;
}

double seconds_of(auto&& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

fs::path out_dir() {
  if (const char* given = std::getenv("HB_OUT_DIR"); given && *given) return given;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "out";
}

struct counting_reports : host_report_service {
  intptr_t report(const void*) override { return ++shown; }
  long shown = 0;
};

struct quiet_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID& id, const GUID& iid) override {
    if (id == engine_plugin_id && iid == IID_harbelt_data2) return data;
    if (id == engine_service_id) return static_cast<engine_service*>(&rules);
    return nullptr;
  }
  int32_t query(int, const void*, uint32_t, void*, uint32_t) override { return 0; }
  harbelt_data2* data = nullptr;
  quiet_rules rules;
};

template <class Fn>
Fn export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A host event with its payload after the record's 16 bytes.
std::vector<uint64_t> event_of(uint8_t code, uint32_t connection, const std::string& payload) {
  std::vector<uint64_t> storage((sizeof(host_event_record) + payload.size() + 7) / 8 + 1, 0);
  auto* event = new (storage.data()) host_event_record;
  event->category = 12;
  event->code = code;
  event->request_id = connection;
  event->time_low = 0x12345678;
  event->time_high = 0x01DC0000;
  std::memcpy(storage.data() + 2, payload.data(), payload.size());
  return storage;
}

std::string loaded(HINSTANCE module, UINT id) {
  char text[256] = {};
  LoadStringA(module, id, text, sizeof text);
  return text;
}

// What the baseline works with: the same module, plug-in parts, record set
// and fake services as the plug-in, and a record prepared once.
struct baseline_side {
  HINSTANCE strings;
  CFileProtect* protect;
  engine_service* rules;
  engine_runtime* runtime;
  harbelt_log2* set;
  host_report_service* reports;
  CMailEventInfo* info;
  CEventContainer* container;
  const host_event_record* event;
};

// One attachment done plainly: the two counters, the date, the container,
// the row, and the report with its two look-ups and its strings.
void baseline_attachment(baseline_side& b) {
  static const char sender[] = "?Sender";
  b.protect->pane.increment_counter(1, 1);
  b.protect->pane.increment_counter(2, 1);
  b.info->time = b.rules->time_to_date(b.event->time_low, b.event->time_high);
  b.runtime->command(runtime_command::add_event, b.container);
  if (b.set->add_new() == 0) {
    b.set->set_field(23002, &b.info->time, sizeof b.info->time);
    b.set->set_field(23003, sender, sizeof sender - 1);
    b.set->set_field(23004, sender, sizeof sender - 1);
    b.set->set_field(23005, "Report.exe", 10);
    b.set->set_field(23006, ".exe", 4);
    b.set->set_field(23007, &b.info->actions, sizeof b.info->actions);
    b.set->update(nullptr);
  }
  char description[kFileTypeDescriptionSize] = {};
  HICON icon = nullptr;
  get_file_type_info(b.strings, "exe", description, &icon, nullptr);
  const std::string title = loaded(b.strings, IDS_REPORT_TITLE);
  const std::string heading = loaded(b.strings, IDS_REPORT_HEADING);
  const std::string body = loaded(b.strings, IDS_REPORT_FILE_NAME) + "\tReport.exe\n" +
                           loaded(b.strings, IDS_REPORT_RENAME) + "\t" +
                           loaded(b.strings, IDS_REPORT_YES) + "\n";
  if (icon) DestroyIcon(icon);
  icon = nullptr;
  get_file_type_info(b.strings, "exe", description, &icon, nullptr);
  const std::string summary = loaded(b.strings, IDS_REPORT_RENAMED);
  attach_report_record report;
  report.icon = icon;
  report.title = report.source_title = title.c_str();
  report.heading = heading.c_str();
  report.body = body.c_str();
  report.summary = summary.c_str();
  b.reports->report(&report);
  if (icon) DestroyIcon(icon);
}

void BM_Attachments(benchmark::State& state) {
  // No trace files and no debugger lines: the trace texts are still made.
  HKEY software = nullptr;
  const DWORD quiet = 1;
  if (RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software", &software) == ERROR_SUCCESS) {
    RegSetValueExA(software, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&quiet),
                   sizeof quiet);
    RegCloseKey(software);
  }
  const std::string folder = std::string(HbRootPath()) + "/modules/";
  fs::create_directories(folder);
  std::error_code failed;
  for (const char* name : {"hb_data.dll", "attachguard.hfp", "libhbmfc.so"})
    fs::copy_file(out_dir() / name, folder + name, failed);
  HMODULE data_module = LoadLibraryA((folder + "hb_data.dll").c_str());
  auto entry =
      data_module ? export_of<get_harbelt_plugin_fn>(data_module, "HarbeltGetPlugin") : nullptr;
  harbelt_plugin* engine = entry ? entry() : nullptr;
  if (!engine) return state.SkipWithError("no hb_data.dll");
  quiet_host host;
  engine->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  host.data = static_cast<harbelt_data2*>(engine->query_interface(IID_harbelt_data2));
  if (!host.data || host.data->connect(connect_mode::open) != 0)
    return state.SkipWithError("no database");
  // The fake engine library goes in first: the plug-in's module finds it at its start.
  HMODULE fake_engine = LoadLibraryA(FAKE_ENGINE_DIR "/engine.dll");
  auto services_of =
      fake_engine ? export_of<bench_services_fn>(fake_engine, "bench_services") : nullptr;
  if (!services_of) return state.SkipWithError("no fake engine.dll");
  bench_engine_services* services = services_of();
  counting_reports reports;
  services->data = host.data;
  services->reports = &reports;
  HMODULE module = LoadLibraryA((folder + "attachguard.hfp").c_str());
  auto plugin_entry =
      module ? export_of<get_harbelt_plugin_fn>(module, "get_harbelt_plugin") : nullptr;
  harbelt_plugin* plugin = plugin_entry ? plugin_entry() : nullptr;
  if (!plugin) return state.SkipWithError("no attachguard.hfp");
  plugin->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  plugin->command(plugin_command_set, plugin_command::start, nullptr, 0);
  auto* protect = static_cast<CFileProtect*>(plugin);
  auto* rule = new rule_file;
  std::strcpy(rule->file_type, "exe");
  rule->direction = 3;
  protect->settings.rules->append(rule);
  if (!protect->open()) return state.SkipWithError("no email_log");
  harbelt_log2* set = protect->record_set();

  const std::string name = "Content-Type";
  std::vector<uint64_t> header = event_of(1, 1,
                                          std::string(1, '\0') + static_cast<char>(name.size()) +
                                              name + '\0' + "x; name=\"Report.exe\"" + '\0');
  std::vector<uint64_t> start = event_of(2, 1, std::string(1, '\0'));
  std::vector<uint64_t> end = event_of(3, 1, std::string(1, '\0'));
  auto* start_event = reinterpret_cast<host_event_record*>(start.data());

  // The baseline's prepared record, container and report.
  const HINSTANCE strings = module;
  CMailEventInfo info(strings);
  info.actions = 3;
  info.file_name = "Report.exe";
  info.sender = "?Sender";
  CEventContainer container(&info);
  baseline_side baseline{strings,  protect, &host.rules, nullptr,    set,
                         &reports, &info,   &container,  start_event};
  const int kAttachments = attachment_count();
  constexpr int kTurn = 1000;
  double events_seconds = 0, baseline_seconds = 0;
  baseline.runtime = export_of<get_runtime_fn>(fake_engine, "GetRuntime")();
  for (auto _ : state) {
    // Both sides run in turns of kTurn attachments, so that a change of the
    // machine's load during the run weighs on both alike.
    for (int done = 0; done < kAttachments; done += kTurn) {
      const int turn = std::min(kTurn, kAttachments - done);
      events_seconds += seconds_of([&] {
        for (int i = 0; i < turn; ++i) {
          plugin->command(plugin_command_set, plugin_command::host_event, header.data(), 0);
          plugin->command(plugin_command_set, plugin_command::host_event, start.data(), 0);
          plugin->command(plugin_command_set, plugin_command::host_event, end.data(), 0);
        }
      });
      baseline_seconds += seconds_of([&] {
        for (int i = 0; i < turn; ++i) baseline_attachment(baseline);
      });
    }
    state.SetIterationTime(events_seconds);
  }
  int rows = 0;
  set->get_record_count(&rows);
  state.counters["rows"] = rows;
  state.counters["events"] = static_cast<double>(services->events);
  state.counters["reports"] = static_cast<double>(reports.shown);
  state.counters["us_per_attachment"] = events_seconds * 1e6 / kAttachments;
  state.counters["baseline_us"] = baseline_seconds * 1e6 / kAttachments;
  state.counters["ratio"] = events_seconds / baseline_seconds;
  state.counters["limit"] = 1.5;
  plugin->command(plugin_command_set, plugin_command::stop, nullptr, 0);
  plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  plugin->release();
  host.data->connect(connect_mode::close);
  engine->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  engine->release();
}
BENCHMARK(BM_Attachments)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench_root root;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
