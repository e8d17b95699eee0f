// attachguard's log in the host's process: the table "email_log" opened
// through the host runtime's engine, and let go when the plug-in stops or
// the engine closes its logs. The test reaches the writer through the
// plug-in object's own layout, as the module's other parts do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <windows.h>

#include "engine_binding.h"
#include "file_protect.h"
#include "hb_test.h"
#include "host_services.h"
#include "plugin_fw/util/framework_paths.h"
#include "interfaces/engine_commands.h"
#include "interfaces/engine_runtime.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"

namespace {

namespace fs = std::filesystem;

template <class Fn>
Fn export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// A copy of the module in a folder of its own: each load starts it afresh.
HMODULE load_module_copy(const std::string& hint) {
  const std::string folder = hbtest::make_temp_dir(hint) + "/";
  for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  return LoadLibraryA((folder + "attachguard.hfp").c_str());
}

TEST(AttachguardLog, OpensThroughTheHostsEngineAndLetsGoWhenStoppedOrTheLogsClose) {
  // The logging engine from a folder of the test's own, attached to the host.
  const std::string engine_folder = hbtest::make_temp_dir("engine") + "/";
  fs::copy_file(fs::path(hbtest::out_dir()) / "hb_data.dll", engine_folder + "hb_data.dll");
  HMODULE data_module = LoadLibraryA((engine_folder + "hb_data.dll").c_str());
  ASSERT_NE(data_module, nullptr);
  harbelt_plugin* engine = export_of<get_harbelt_plugin_fn>(data_module, "HarbeltGetPlugin")();
  ASSERT_NE(engine, nullptr);
  host_services host(hbtest::make_temp_dir("config"));
  engine->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
  auto* data = static_cast<harbelt_data2*>(engine->query_interface(IID_harbelt_data2));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->connect(connect_mode::open), 0);
  host.add_plugin(engine_plugin_id, engine);

  const struct {
    const char* what;
    bool engine_library;  // the host's engine library is in the process
  } cases[] = {{"without the host runtime", false}, {"with the host runtime", true}};
  HMODULE runtime_module = nullptr;
  engine_bind_host_fn bind = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.engine_library) {
      runtime_module = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
      ASSERT_NE(runtime_module, nullptr);
      bind = export_of<engine_bind_host_fn>(runtime_module, engine_bind_host_export);
      ASSERT_NE(bind, nullptr);
      bind(&host);
    }
    HMODULE module = load_module_copy(c.engine_library ? "with" : "without");
    ASSERT_NE(module, nullptr);
    harbelt_plugin* plugin = export_of<get_harbelt_plugin_fn>(module, "get_harbelt_plugin")();
    ASSERT_NE(plugin, nullptr);
    auto* log = static_cast<CFileProtect*>(plugin);
    EXPECT_EQ(log->open(), c.engine_library);
    if (c.engine_library) {
      EXPECT_EQ(data->table_exists("email_log"), 0);
      harbelt_log2* records = log->record_set();
      ASSERT_NE(records, nullptr);
      const char sender[] = "Someone";
      const uint8_t action = 3;
      ASSERT_EQ(records->add_new(), 0);
      EXPECT_EQ(records->set_field(23003, sender, sizeof sender), 0);
      EXPECT_EQ(records->set_field(23007, &action, sizeof action), 0);
      EXPECT_EQ(records->update(nullptr), 0);
      // The engine closes its logs: the writer lets its record set go.
      EXPECT_EQ(plugin->command(engine_plugin_id, engine_notify::logs_closed, nullptr, 0), 0);
      EXPECT_EQ(log->record_set(), nullptr);
      EXPECT_TRUE(log->open());
      EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::stop, nullptr, 0), 1);
      EXPECT_EQ(log->record_set(), nullptr);
      const std::string calls = hbtest::read_file(hbtest::root_dir() + "/engine.log");
      // The engine's plug-in identifier and the data interface's.
      const std::string asked =
          "get_plugin {3f9d2c10-8a4e-4b7a-b152-6e0c913d2758} {6d1c0a42-3b5e-4f0a-9c21-4e7a1052b301} -> found";
      EXPECT_NE(calls.find(asked), std::string::npos) << calls;
    }
    plugin->release();
    FreeLibrary(module);
  }
  bind(nullptr);
  FreeLibrary(runtime_module);
  host.remove_plugin(engine_plugin_id);
  data->connect(connect_mode::close);
  engine->command(plugin_command_set, plugin_command::detach, nullptr, 0);
  engine->release();
  FreeLibrary(data_module);
  // The open wrote the host's live-update switch beside this program.
  if (const char* ini = get_host_ini_path()) WritePrivateProfileStringA("General", nullptr, nullptr, ini);
}

}  // namespace
