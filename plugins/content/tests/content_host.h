// The test programs' host for contentguard.hfp in process: the logging
// engine from a folder of the test's own and the stand-in host's services
// (rule service, request information, rule assistant queue), with the
// plug-in loaded, attached and started.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <windows.h>

#include "hb_test.h"
#include "host_services.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "plugin_fw/util/framework_paths.h"

namespace cgtest {

template <class Fn>
Fn export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

class ContentguardHost : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string engine_folder = hbtest::make_temp_dir("engine") + "/";
    std::filesystem::copy_file(std::filesystem::path(hbtest::out_dir()) / "hb_data.dll", engine_folder + "hb_data.dll");
    data_module = LoadLibraryA((engine_folder + "hb_data.dll").c_str());
    ASSERT_NE(data_module, nullptr);
    engine = export_of<get_harbelt_plugin_fn>(data_module, "HarbeltGetPlugin")();
    ASSERT_NE(engine, nullptr);
    engine->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0);
    data = static_cast<harbelt_data2*>(engine->query_interface(IID_harbelt_data2));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->connect(connect_mode::open), 0);
    module = LoadLibraryA((hbtest::out_dir() + "/contentguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    plugin = export_of<get_harbelt_plugin_fn>(module, "get_harbelt_plugin")();
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    // As the host does: no question runs on in a module about to go.
    host.assistants.stop();
    if (plugin) {
      send(plugin_command::stop);
      send(plugin_command::detach);
      plugin->release();
    }
    if (module) FreeLibrary(module);
    host.remove_plugin(engine_plugin_id);
    if (data) data->connect(connect_mode::close);
    if (engine) {
      engine->command(plugin_command_set, plugin_command::detach, nullptr, 0);
      engine->release();
    }
    if (data_module) FreeLibrary(data_module);
    if (const char* ini = get_host_ini_path()) WritePrivateProfileStringA("General", nullptr, nullptr, ini);
  }
  int send(int code, void* data_in = nullptr) { return plugin->command(plugin_command_set, code, data_in, 0); }
  void start(bool with_engine) {
    if (with_engine) host.add_plugin(engine_plugin_id, engine);
    ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
    ASSERT_EQ(send(plugin_command::start), 1);
  }

  host_services host{hbtest::make_temp_dir("config")};
  HMODULE data_module = nullptr, module = nullptr;
  harbelt_plugin* engine = nullptr;
  harbelt_data2* data = nullptr;
  harbelt_plugin* plugin = nullptr;
};

}  // namespace cgtest
