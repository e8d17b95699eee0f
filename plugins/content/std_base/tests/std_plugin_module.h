// std_plugin_module: the fixture of the one-node plug-ins' module tests
// (contentguard, bannerguard): the module loaded in process, its plug-in
// object, and the plug-in command set's codes sent to it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "hb_test.h"
#include "interfaces/harbelt_plugin.h"

class std_plugin_module : public ::testing::Test {
 protected:
  explicit std_plugin_module(const char* file) : file(file) {}
  void SetUp() override {
    module = LoadLibraryA((hbtest::out_dir() + "/" + file).c_str());
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    ASSERT_NE(entry, nullptr);
    plugin = entry();
    ASSERT_NE(plugin, nullptr);
  }
  void TearDown() override {
    if (plugin) {
      EXPECT_EQ(plugin->release(), 0u);
    }
    if (module) FreeLibrary(module);
  }
  int send(int code, void* data = nullptr, int kind = 0) {
    return plugin->command(plugin_command_set, code, data, kind);
  }
  int menu(uint32_t id) { return send(plugin_command::menu_command, &id); }

  std::string file;
  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;
};
