// contentguard.hfp's settings hooks on its plug-in object, reached by the
// object's own layout as the module's other parts reach it: the reset to
// defaults skips the next .ini load once, and the storage load can be
// switched off.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <windows.h>

#include "active_content.h"
#include "hb_test.h"
#include "interfaces/harbelt_plugin.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

std::string value_of(const std::string& ini, const char* key) {
  char text[64] = {};
  GetPrivateProfileStringA("host_list", key, "", text, sizeof text, ini.c_str());
  return text;
}

TEST(ContentguardHooks, ResetSkipsTheNextIniLoadOnceAndStorageLoadCanBeSwitchedOff) {
  HMODULE module = LoadLibraryA((hbtest::out_dir() + "/contentguard.hfp").c_str());
  ASSERT_NE(module, nullptr);
  auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
  harbelt_plugin* plugin = entry();
  auto* object = static_cast<active_content*>(static_cast<harbelt_std_plugin_impl*>(plugin));
  const std::string folder = hbtest::make_temp_dir("hooks");
  std::string host_file = folder + "/harbelt.exe";
  const std::string ini = folder + "/harbelt.ini";
  const char* settings = "[host_list]\nsite.example=0000000030000\n_default=2311111121111\n";
  auto send = [&](int code, void* data, int kind = 0) { return plugin->command(plugin_command_set, code, data, kind); };
  std::ofstream(ini) << settings;
  ASSERT_EQ(send(plugin_command::load_ini_settings, host_file.data()), 1);

  object->reset_to_defaults();
  std::ofstream(ini) << settings;
  EXPECT_EQ(send(plugin_command::load_ini_settings, host_file.data()), 0);  // skipped
  EXPECT_EQ(send(plugin_command::store_ini_settings, host_file.data()), 1);
  EXPECT_EQ(value_of(ini, "site.example"), "");
  EXPECT_EQ(value_of(ini, "_default"), "1111111111111");
  std::ofstream(ini) << settings;
  EXPECT_EQ(send(plugin_command::load_ini_settings, host_file.data()), 1);  // loads again
  EXPECT_EQ(send(plugin_command::store_ini_settings, host_file.data()), 1);
  EXPECT_EQ(value_of(ini, "site.example"), "0000000030000");

  // With the storage load off, code 96 leaves the settings as they are.
  rule_storage_mem empty_then_stored;
  object->set_storage_load(false);
  EXPECT_EQ(send(plugin_command::load_settings, &empty_then_stored, 2), 1);
  EXPECT_EQ(send(plugin_command::store_ini_settings, host_file.data()), 1);
  EXPECT_EQ(value_of(ini, "site.example"), "0000000030000");
  object->set_storage_load(true);
  EXPECT_EQ(send(plugin_command::load_settings, &empty_then_stored, 2), 0);  // no "Web": the defaults
  EXPECT_EQ(send(plugin_command::store_ini_settings, host_file.data()), 1);
  EXPECT_EQ(value_of(ini, "site.example"), "");

  EXPECT_EQ(plugin->release(), 0u);
  FreeLibrary(module);
}

}  // namespace
