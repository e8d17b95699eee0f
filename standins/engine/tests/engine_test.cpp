// The host's engine library as the modules reach it: the runtime's slots,
// each recorded, forwarded to the host's services once bound; RunProcess.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "engine_binding.h"
#include "hb_test.h"
#include "interfaces/engine_runtime.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/hbst_ui.h"

namespace {

template <class F>
F export_of(HMODULE module, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Host services that say what reached them.
class recording_host : public harbelt_core {
 public:
  void notify(const GUID&, int code, const void*, uint32_t size) override {
    calls.push_back("notify " + std::to_string(code) + " " + std::to_string(size));
  }
  void* get_plugin(const GUID& plugin_id, const GUID&) override {
    calls.push_back("get_plugin");
    return std::memcmp(&plugin_id, &engine_plugin_id, sizeof plugin_id) == 0 ? this : nullptr;
  }
  int32_t query(int code, const void*, uint32_t, void* output, uint32_t output_size) override {
    calls.push_back("query " + std::to_string(code));
    if (output && output_size == 4) std::memcpy(output, &answer, 4);
    return 7;
  }
  std::vector<std::string> calls;
  uint32_t answer = 0;
};

class EngineLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
    ASSERT_NE(module, nullptr);
    auto get_runtime = export_of<get_runtime_fn>(module, engine_get_runtime_export);
    bind = export_of<engine_bind_host_fn>(module, engine_bind_host_export);
    ASSERT_NE(get_runtime, nullptr);
    ASSERT_NE(bind, nullptr);
    runtime = get_runtime();
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(get_runtime(), runtime);  // one object for the process
  }
  void TearDown() override {
    if (bind) bind(nullptr);
  }
  // The lines of the call log written since the last look.
  std::vector<std::string> new_calls() {
    const std::string text = hbtest::read_file(hbtest::root_dir() + "/" + engine_call_log);
    std::vector<std::string> lines;
    size_t at = seen;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(text.substr(at, end - at));
    seen = at;
    return lines;
  }

  HMODULE module = nullptr;
  engine_bind_host_fn bind = nullptr;
  engine_runtime* runtime = nullptr;
  size_t seen = 0;
};

const char kCommandSet[] = "{6d1c0a70-3b5e-4f0a-9c21-4e7a1052b301}";

TEST_F(EngineLibrary, EverySlotIsRecordedAndTheHostsServicesAnswer) {
  recording_host host;
  host.answer = 1;
  bind(&host);
  uint32_t answer = 1;
  struct slot_case {
    const char* what;
    std::function<intptr_t()> call;
    intptr_t result;
    std::string recorded;
    std::string host_got;  // empty: the host is not asked
  } const cases[] = {
      {"notify", [&] { return runtime->notify(plugin_command_set, 38, nullptr, 0); }, 0,
       std::string("notify ") + kCommandSet + " 38 null 0", "notify 38 0"},
      {"get_plugin found",
       [&] {
         return reinterpret_cast<intptr_t>(
             runtime->get_plugin(engine_plugin_id, IID_harbelt_data2));
       },
       reinterpret_cast<intptr_t>(&host),
       "get_plugin {3f9d2c10-8a4e-4b7a-b152-6e0c913d2758} {6d1c0a42-3b5e-4f0a-9c21-4e7a1052b301} "
       "-> found",
       "get_plugin"},
      {"get_plugin missing",
       [&] {
         return reinterpret_cast<intptr_t>(
             runtime->get_plugin(plugin_command_set, plugin_command_set));
       },
       0, std::string("get_plugin ") + kCommandSet + " " + kCommandSet + " -> null", "get_plugin"},
      {"query 5",
       [&] { return runtime->query(runtime_query::may_change_settings, nullptr, 0, &answer, 4); },
       7, "query 5 in 0 out 4 -> 7 (answer 1)", "query 5"},
      {"query 23",
       [&] { return runtime->query(runtime_query::columns_changed, nullptr, 0, nullptr, 0); }, 7,
       "query 23 in 0 out 0 -> 7", "query 23"},
      {"command 2",
       [&] { return runtime->command(runtime_command::view_settings_changed, nullptr); }, 0,
       "command 2 null", ""},
      {"command 28", [&] { return runtime->command(runtime_command::add_event, &answer); }, 0,
       "command 28 data", ""},
      {"slot 1", [&] { return runtime->reserved1(); }, 0, "slot 1 -> 0", ""},
      {"slot 4", [&] { return runtime->reserved4(); }, 0, "slot 4 -> 0", ""},
      {"address test", [&] { return intptr_t{runtime->is_address_excluded(0xC0A80102)}; }, 0,
       "is_address_excluded 192.168.1.2 -> 0", ""},
      {"main window", [&] { return reinterpret_cast<intptr_t>(runtime->main_window()); }, 1, "main_window -> 1",
       "query 21"},
      {"slot 7", [&] { return runtime->reserved7(); }, 0, "slot 7 -> 0", ""},
      {"slot 9", [&] { return runtime->reserved9(); }, 0, "slot 9 -> 0", ""},
      {"slot 11", [&] { return runtime->reserved11(); }, 0, "slot 11 -> 0", ""},
  };
  for (const slot_case& c : cases) {
    host.calls.clear();
    EXPECT_EQ(c.call(), c.result) << c.what;
    EXPECT_EQ(new_calls(), std::vector<std::string>{c.recorded}) << c.what;
    EXPECT_EQ(host.calls, c.host_got.empty() ? std::vector<std::string>{}
                                             : std::vector<std::string>{c.host_got})
        << c.what;
  }
}

// The host names the excluded addresses; event records of both kinds reach
// its event list with their kind.
TEST_F(EngineLibrary, TheHostsExcludedAddressesAndEventList) {
  auto set_excluded = export_of<engine_set_excluded_addresses_fn>(module, engine_set_excluded_addresses_export);
  auto bind_list = export_of<engine_bind_event_list_fn>(module, engine_bind_event_list_export);
  ASSERT_NE(set_excluded, nullptr);
  ASSERT_NE(bind_list, nullptr);
  const uint32_t excluded[] = {0x0A000001, 0xC0A80102};
  set_excluded(excluded, 2);
  EXPECT_EQ(runtime->is_address_excluded(0xC0A80102), 1);
  EXPECT_EQ(runtime->is_address_excluded(0x0201A8C0), 0);
  set_excluded(nullptr, 0);
  EXPECT_EQ(runtime->is_address_excluded(0xC0A80102), 0);
  std::vector<int> kinds;
  bind_list([](void* context, int code, void*) { static_cast<std::vector<int>*>(context)->push_back(code); }, &kinds);
  int container = 0;
  for (int code : {runtime_command::add_event, runtime_command::add_dns_event, runtime_command::view_settings_changed})
    runtime->command(code, &container);
  runtime->command(runtime_command::add_dns_event, nullptr);
  bind_list(nullptr, nullptr);
  EXPECT_EQ(kinds, (std::vector<int>{runtime_command::add_event, runtime_command::add_dns_event}));
  EXPECT_EQ(new_calls(), (std::vector<std::string>{"is_address_excluded 192.168.1.2 -> 1",
                                                   "is_address_excluded 2.1.168.192 -> 0",
                                                   "is_address_excluded 192.168.1.2 -> 0", "command 28 data",
                                                   "command 15 data", "command 2 data", "command 15 null"}));
}

TEST_F(EngineLibrary, WithoutTheHostItRecordsAndAnswersNothing) {
  uint32_t answer = 1;
  EXPECT_EQ(runtime->get_plugin(engine_plugin_id, IID_harbelt_data2), nullptr);
  EXPECT_EQ(runtime->query(runtime_query::may_change_settings, nullptr, 0, &answer, 4), 0);
  EXPECT_EQ(answer, 1u);  // the caller's preset stands
  EXPECT_EQ(new_calls(),
            (std::vector<std::string>{"get_plugin {3f9d2c10-8a4e-4b7a-b152-6e0c913d2758} "
                                      "{6d1c0a42-3b5e-4f0a-9c21-4e7a1052b301} -> null",
                                      "query 5 in 0 out 4 -> 0 (answer 1)"}));
}

TEST_F(EngineLibrary, TheTextLibraryIsTheSharedOneWithItsStrings) {
  HINSTANCE text = runtime->text_library();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text, GetModuleHandleA(hbst_ui_module_name));
  EXPECT_EQ(runtime->text_library(), text);
  char caption[100] = {};
  ASSERT_GT(LoadStringA(text, hbst_options_string, caption, sizeof caption), 0);
  EXPECT_STREQ(caption, "Options");
  EXPECT_EQ(new_calls(), (std::vector<std::string>{"text_library -> hbst_ui.dll",
                                                   "text_library -> hbst_ui.dll"}));
  EXPECT_EQ(runtime->long_names, 1u);
}

TEST_F(EngineLibrary, RunProcessStartsTheProgramWithItsCommandLine) {
  auto run_process = export_of<run_process_fn>(module, engine_run_process_export);
  ASSERT_NE(run_process, nullptr);
  HANDLE started = CreateEventA(nullptr, TRUE, FALSE, "engine_test_started");
  const std::string program = hbtest::test_dir() + "/engine_started_helper";
  const std::string written = hbtest::make_temp_dir() + "/line.txt";
  // The caller gives the arguments alone; the program's path leads its line.
  const std::string line = "engine_test_started " + written + " /entry:\"Node\"";
  const process_start_record record{program.c_str(), line.c_str(), 0};
  ASSERT_EQ(run_process(&record), 1);
  ASSERT_EQ(WaitForSingleObject(started, 60000), WAIT_OBJECT_0);
  CloseHandle(started);
  EXPECT_EQ(hbtest::read_file(written), program + " engine_test_started " + written + " /entry:Node");
  EXPECT_EQ(new_calls(),
            std::vector<std::string>{"RunProcess \"" + program + "\" \"" + line + "\" -> 1"});

  const std::string missing = hbtest::test_dir() + "/no_such_program";
  const process_start_record nothing{missing.c_str(), "x", 0};
  EXPECT_EQ(run_process(&nothing), 0);
  EXPECT_EQ(run_process(nullptr), 0);
  EXPECT_EQ(new_calls(), (std::vector<std::string>{"RunProcess \"" + missing + "\" \"x\" -> 0",
                                                   "RunProcess null -> 0"}));
}

TEST_F(EngineLibrary, TracesOfTheProcessAreWrittenByIt) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const DWORD files = 2;
  RegSetValueExA(key, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&files),
                 sizeof files);
  RegCloseKey(key);
  auto diag = export_of<void (*)(const char*, const char*)>(module, "trace_file_diag");
  ASSERT_NE(diag, nullptr);
  ASSERT_NE(export_of<int (*)(const char*, int, const void*)>(module, "throw_assert"), nullptr);
  const std::string log = hbtest::make_temp_dir() + "/plugin.log";
  diag(log.c_str(), "first line\n");
  diag(log.c_str(), "second line\n");
  diag(log.c_str(), nullptr);
  EXPECT_EQ(hbtest::read_file(log), "first line\r\nsecond line\r\n");
}

}  // namespace
