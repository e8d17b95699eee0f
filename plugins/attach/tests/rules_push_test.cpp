// attachguard's rules in the host: the rename settings pushed to the rule
// service (the suffix, the renamed extensions with their "SafeFiles.1"
// classes, renaming on and off; nothing while disabled), the defaults and
// the stop letting the rules go, and the menu's switch.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_binding.h"
#include "hb_test.h"
#include "host_services.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/plugin_embedding.h"

namespace {

namespace fs = std::filesystem;

template <class Fn>
Fn export_of(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The rule service's lines of the host's journal from the given one on.
std::vector<std::string> rule_lines(size_t& seen) {
  std::ifstream log(hbtest::root_dir() + "/harbelt.log");
  std::vector<std::string> lines;
  std::string line;
  for (size_t n = 0; std::getline(log, line); ++n) {
    if (n < seen) continue;
    seen = n + 1;
    if (line.find("send_record") != std::string::npos) lines.push_back(line.substr(line.find("send_record")));
  }
  return lines;
}

std::string class_of(const std::string& key) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return "(none)";
  char value[64] = {};
  DWORD type = 0, size = sizeof value - 1;
  const LSTATUS status = RegQueryValueExA(opened, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS || type != REG_SZ) return "(no text)";
  return std::string(value, size);
}

TEST(AttachguardRules, RenamedTypesArePushedAndRegistered) {
  host_services host(hbtest::make_temp_dir("config"));
  HMODULE runtime_module = LoadLibraryA((hbtest::out_dir() + "/engine.dll").c_str());
  ASSERT_NE(runtime_module, nullptr);
  auto bind = export_of<engine_bind_host_fn>(runtime_module, engine_bind_host_export);
  ASSERT_NE(bind, nullptr);
  bind(&host);
  const std::string folder = hbtest::make_temp_dir("rules") + "/";
  for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  HMODULE module = LoadLibraryA((folder + "attachguard.hfp").c_str());
  ASSERT_NE(module, nullptr);
  harbelt_plugin* plugin = export_of<get_harbelt_plugin_fn>(module, "get_harbelt_plugin")();
  ASSERT_NE(plugin, nullptr);
  auto send = [&](int code, void* data, int kind = 0) { return plugin->command(plugin_command_set, code, data, kind); };
  send(plugin_command::attach, static_cast<harbelt_core*>(&host));
  send(plugin_command::start, nullptr);

  std::string ini = folder + "host.exe";
  std::ofstream(folder + "host.ini") << "[AttachmentFilter]\nEnablePlugin=1\n[AttachmentFilter\\Rules]\n"
                                        "\"exe\", \"Program\", 0, 3\n\"vbs\", \"Script\", 0, 2\n"
                                        "\"bad.type\", \"Not an extension\", 0, 1\n\"Com\", \"Command\", 0, 1\n";
  ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1);
  size_t seen = 0;
  rule_lines(seen);
  uint32_t keep = 0;
  send(plugin_command::apply_rules, &keep, 4);
  EXPECT_EQ(rule_lines(seen), (std::vector<std::string>{
                                  "send_record 13 2 1 00",
                                  "send_record 13 4 1 00",
                                  "send_record 13 1 4 5f617100",
                                  "send_record 13 2 13 042e45584500042e434f4d0000",
                                  "send_record 13 4 1 01",
                              }));
  EXPECT_EQ(class_of(".exe_aq"), "SafeFiles.1");
  EXPECT_EQ(class_of(".Com_aq"), "SafeFiles.1");
  EXPECT_EQ(class_of(".vbs_aq"), "(none)");
  EXPECT_EQ(class_of(".bad.type_aq"), "(none)");

  send(plugin_command::clear_rules, nullptr);
  EXPECT_EQ(rule_lines(seen), (std::vector<std::string>{"send_record 13 2 1 00", "send_record 13 4 1 00"}));

  // More renamed types than the record holds: those past it are left out.
  {
    std::ofstream many(folder + "host.ini");
    many << "[AttachmentFilter]\nEnablePlugin=yes\n[AttachmentFilter\\Rules]\n";
    for (int i = 0; i < 300; ++i) many << "\"t" << i << "\", \"d\", 0, 1\n";
  }
  ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1);
  keep = 1;
  send(plugin_command::apply_rules, &keep, 4);
  const std::vector<std::string> lines = rule_lines(seen);
  ASSERT_EQ(lines.size(), 3u);
  std::istringstream list(lines[1]);
  std::string word, bytes;
  int category = 0, code = 0;
  size_t length = 0;
  list >> word >> category >> code >> length >> bytes;
  EXPECT_EQ(code, 2);
  EXPECT_LE(length, 1024u);
  EXPECT_GT(length, 1000u);
  EXPECT_EQ(bytes.substr(bytes.size() - 4), "0000");

  // Disabled: kept rules stay as they are and nothing is pushed.
  std::ofstream(folder + "host.ini") << "[AttachmentFilter]\nEnablePlugin=no\n[AttachmentFilter\\Rules]\n"
                                        "\"exe\", \"Program\", 0, 3\n";
  ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1);
  send(plugin_command::apply_rules, &keep, 4);
  EXPECT_TRUE(rule_lines(seen).empty());

  send(plugin_command::stop, nullptr);
  send(plugin_command::detach, nullptr);
  plugin->release();
  FreeLibrary(module);
  bind(nullptr);
  FreeLibrary(runtime_module);
  // The start named the plug-in's reports beside this program.
  char program[MAX_PATH + 1] = {};
  GetModuleFileNameA(nullptr, program, MAX_PATH);
  WritePrivateProfileStringA("EventReportFrom", "{7A3E5C11-2D4B-4E61-8F07-3C951A6E42D8}", nullptr,
                             (fs::path(program).parent_path() / "harbelt.ini").string().c_str());
}

std::string file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Code 22 gives the host's defaults (no rules, enabled); stopping lets the
// rules go and keeps the switch.
TEST(AttachguardRules, DefaultsAndStopLetTheRulesGo) {
  host_services host(hbtest::make_temp_dir("config"));
  const std::string folder = hbtest::make_temp_dir("defaults") + "/";
  for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  HMODULE module = LoadLibraryA((folder + "attachguard.hfp").c_str());
  ASSERT_NE(module, nullptr);
  harbelt_plugin* plugin = export_of<get_harbelt_plugin_fn>(module, "get_harbelt_plugin")();
  ASSERT_NE(plugin, nullptr);
  auto send = [&](int code, void* data) { return plugin->command(plugin_command_set, code, data, 0); };
  send(plugin_command::attach, static_cast<harbelt_core*>(&host));
  std::string ini = folder + "host.exe";
  const struct {
    const char* what;
    int code;
    const char* enabled_after;
  } cases[] = {{"defaults", 22, "yes"}, {"stop", plugin_command::stop, "no"}};
  for (const auto& c : cases) {
    std::ofstream(folder + "host.ini") << "[AttachmentFilter]\nEnablePlugin=no\n[AttachmentFilter\\Rules]\n"
                                          "\"exe\", \"Program\", 0, 3\n";
    ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1) << c.what;
    send(c.code, nullptr);
    ASSERT_EQ(send(plugin_command::store_ini_settings, ini.data()), 1) << c.what;
    const std::string text = file_text(folder + "host.ini");
    EXPECT_NE(text.find(std::string("EnablePlugin=") + c.enabled_after), std::string::npos) << c.what << text;
    EXPECT_EQ(text.find("exe"), std::string::npos) << c.what << text;
  }
  send(plugin_command::detach, nullptr);
  plugin->release();
  FreeLibrary(module);
}

// The node's menu: the switch checked while enabled; 4300 flips it and
// stores the settings, unless the host refuses changes now.
TEST(AttachguardRules, TheMenuSwitchFlipsTheSettings) {
  host_services host(hbtest::make_temp_dir("config"));
  const std::string folder = hbtest::make_temp_dir("menu") + "/";
  for (const char* name : {"attachguard.hfp", "libhbmfc.so"})
    fs::copy_file(fs::path(hbtest::out_dir()) / name, folder + name);
  HMODULE module = LoadLibraryA((folder + "attachguard.hfp").c_str());
  ASSERT_NE(module, nullptr);
  harbelt_plugin* plugin = export_of<get_harbelt_plugin_fn>(module, "get_harbelt_plugin")();
  ASSERT_NE(plugin, nullptr);
  auto send = [&](int code, void* data) { return plugin->command(plugin_command_set, code, data, 0); };
  send(plugin_command::attach, static_cast<harbelt_core*>(&host));
  auto* tree = static_cast<harbelt_plugin_tree*>(plugin->query_interface(IID_harbelt_plugin_tree));
  ASSERT_NE(tree, nullptr);
  std::string ini = folder + "host.exe";
  std::ofstream(folder + "host.ini") << "[AttachmentFilter]\nEnablePlugin=1\n";
  ASSERT_EQ(send(plugin_command::load_ini_settings, ini.data()), 1);
  const struct {
    const char* what;
    bool allowed;
    UINT checked_before;
    const char* stored_after;
  } steps[] = {
      {"switched off", true, MF_CHECKED, "EnablePlugin=0"},
      {"refused", false, 0, "EnablePlugin=0"},
      {"switched on", true, 0, "EnablePlugin=1"},
  };
  for (const auto& step : steps) {
    plugin_item_info info;
    info.mask = item_info_mask::menu;
    ASSERT_TRUE(tree->get_item_info(1, &info)) << step.what;
    ASSERT_NE(info.menu, nullptr) << step.what;
    EXPECT_EQ(GetMenuState(info.menu, 4300, MF_BYCOMMAND) & MF_CHECKED, step.checked_before) << step.what;
    EXPECT_EQ(GetMenuState(info.menu, 4301, MF_BYCOMMAND) & MF_GRAYED, 0u) << step.what;
    DestroyMenu(info.menu);
    host.settings_allowed = step.allowed;
    uint32_t id = 4300;
    send(plugin_command::menu_command, &id);
    ASSERT_EQ(send(plugin_command::store_ini_settings, ini.data()), 1) << step.what;
    EXPECT_NE(file_text(folder + "host.ini").find(step.stored_after), std::string::npos) << step.what;
  }
  send(plugin_command::detach, nullptr);
  plugin->release();
  FreeLibrary(module);
}

}  // namespace
