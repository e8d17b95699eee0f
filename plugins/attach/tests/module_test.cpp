// Tests of attachguard.hfp loaded in process: its entry, identity and
// information codes, and its settings in the host's configuration.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <windows.h>

#include "hb_test.h"
#include "host_services.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "plugin_fw/storage/rule_storage_mem.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

namespace fs = std::filesystem;

// The fixture loads the module and finds its entry, but makes no object. Each test calls the entry
// itself and has to release what it got before TearDown unloads the code behind it.
class AttachguardModule : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryA((hbtest::out_dir() + "/attachguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    ASSERT_NE(entry, nullptr);
  }
  void TearDown() override {
    if (module) FreeLibrary(module);
  }
  int send(harbelt_plugin* plugin, int code, void* data, int kind = 0) {
    return plugin->command(plugin_command_set, code, data, kind);
  }
  HMODULE module = nullptr;
  get_harbelt_plugin_fn entry = nullptr;
};

// An object starts with one reference held by the caller: add_ref answers 2, and two releases
// answer 1 and 0. Both objects are alive when their addresses are compared, so the difference
// can't be hidden by reused memory.
TEST_F(AttachguardModule, EachEntryCallMakesANewObject) {
  harbelt_plugin* first = entry();
  harbelt_plugin* second = entry();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->add_ref(), 2u);
  EXPECT_EQ(first->release(), 1u);
  EXPECT_EQ(first->release(), 0u);
  EXPECT_EQ(second->release(), 0u);
}

TEST_F(AttachguardModule, IdentityAndInformationCodes) {
  harbelt_plugin* plugin = entry();
  // The identity takes 16 bytes. The buffer is longer and filled with a pattern, so a write past
  // the end would show in byte 16.
  std::array<unsigned char, 20> id;
  id.fill(0xee);
  EXPECT_EQ(send(plugin, plugin_command::get_plugin_id, id.data()), 1);
  EXPECT_EQ(std::memcmp(id.data(), &attachguard_plugin_id, 16), 0);
  EXPECT_EQ(id[16], 0xee);

  // The expected 7 is the value set before the call and means the field was left alone. A size
  // counts the terminator: 5 bytes give "RIVO", and 11 bytes give the ten letters of "Attachment".
  struct info_case {
    uint32_t mask;
    uint32_t name_size, title_size;
    const char* name;
    const char* title;
    uint32_t enabled, value;
  } const cases[] = {
      {0, 32, 32, "", "", 7, 7},  // nothing asked, nothing written
      {plugin_info_mask::value, 32, 32, "", "", 7, 25},
      {plugin_info_mask::every, 32, 32, "RIVORUZU", "Attachment Quarantine", 1, 25},
      {plugin_info_mask::every, 5, 11, "RIVO", "Attachment", 1, 25},
      {plugin_info_mask::every, 0, 0, "", "", 1, 25},  // empty buffers stay untouched
  };
  for (const info_case& c : cases) {
    // Both buffers are cleared for each case, so an empty text afterwards shows that nothing was
    // written, also when the size passed is 0.
    char name[32] = {}, title[32] = {};
    plugin_info_record info(name, c.name_size, title, c.title_size);
    info.mask = c.mask;
    info.enabled = 7;
    info.value = 7;
    EXPECT_EQ(send(plugin, plugin_command::get_plugin_info, &info), 1);
    EXPECT_STREQ(name, c.name) << c.mask;
    EXPECT_STREQ(title, c.title) << c.mask;
    EXPECT_EQ(info.enabled, c.enabled) << c.mask;
    EXPECT_EQ(info.value, c.value) << c.mask;
  }
  // A null record is refused with 0, for the identity as well.
  EXPECT_EQ(send(plugin, plugin_command::get_plugin_info, nullptr), 0);
  EXPECT_EQ(send(plugin, plugin_command::get_plugin_id, nullptr), 0);
  plugin->release();
}

TEST_F(AttachguardModule, SettingsGoToTheHostsConfigurationOfTheKind) {
  host_services host(hbtest::make_temp_dir());
  harbelt_plugin* plugin = entry();
  ASSERT_EQ(send(plugin, plugin_command::attach, &host), 1);
  // Nothing stored yet: the load finds no section.
  EXPECT_EQ(send(plugin, plugin_command::load_settings, nullptr, 0), 0);
  // The kind picks the configuration. After a store with kind 1, a load with kind 0 still finds
  // nothing while a load with kind 1 succeeds, so the two don't share their settings.
  EXPECT_EQ(send(plugin, plugin_command::store_settings, nullptr, 1), 1);
  EXPECT_EQ(send(plugin, plugin_command::load_settings, nullptr, 0), 0);
  EXPECT_EQ(send(plugin, plugin_command::load_settings, nullptr, 1), 1);
  // Kind 2 takes its storage from the data pointer, which is null here.
  EXPECT_EQ(send(plugin, plugin_command::store_settings, nullptr, 2), 0);  // kind 2 needs no host
  unsigned char enabled = 0;
  rule_storage::section section = nullptr;
  // The value is read back past the plug-in, straight from the configuration that kind 1 stands
  // for. The variable starts at 0, so the 1 at the end must have come from the storage.
  rule_storage* second = host.config.second_configuration();
  ASSERT_EQ(second->open_section("attachguard", nullptr, &section, 0x100, nullptr), 1);
  EXPECT_EQ(second->get_value("EnablePlugin", section, &enabled, 1, nullptr, 0x100, nullptr), 1);
  second->close_section(section);
  EXPECT_EQ(enabled, 1);

  ASSERT_EQ(send(plugin, plugin_command::detach, nullptr), 1);
  // After the detach the same storage is offered twice. With kind 0 it is ignored and the store
  // fails for want of a host; with kind 2 it is used, and the load then finds what the store
  // wrote.
  rule_storage_mem data;
  EXPECT_EQ(send(plugin, plugin_command::store_settings, &data, 0), 0);  // no host: only kind 2
  EXPECT_EQ(send(plugin, plugin_command::store_settings, &data, 2), 1);
  EXPECT_EQ(send(plugin, plugin_command::load_settings, &data, 2), 1);
  plugin->release();
}

// The host stand-in's calls so far, from its log in the machine root.
std::string host_calls() {
  // The whole journal is read, not just what one test added. A journal that can't be opened gives
  // an empty text.
  std::ifstream log(hbtest::root_dir() + "/harbelt.log");
  std::stringstream text;
  text << log.rdbuf();
  return text.str();
}

TEST_F(AttachguardModule, CommandTableWithTheHostsServices) {
  host_services host(hbtest::make_temp_dir());
  harbelt_plugin* plugin = entry();
  uint32_t flag = 7, menu_id = 4300;
  // The folder has a dot in its name as well as the file. The test creates no file there, and the
  // load is still expected to answer 1.
  char settings_file[] = "C:\\x.y\\host.exe";
  // With MAX_PATH at 260 this comes to 3 + 260 + 4 = 267 characters, more than a path buffer of
  // that size can take.
  const std::string too_long = "C:\\" + std::string(MAX_PATH, 'a') + ".exe";
  // The rows are run from top to bottom on one object, so their order is part of the test: attach
  // comes first, the commands that use the host follow, and the last row starts the plug-in after
  // its detach.
  struct command_case {
    const char* name;
    int code;
    void* data;
    int kind;
    int result;
  } const cases[] = {
      {"attach", plugin_command::attach, &host, 0, 1},
      {"start", plugin_command::start, nullptr, 0, 1},
      {"code 5", 5, nullptr, 0, 1},
      {"settings file", plugin_command::load_ini_settings, settings_file, 0, 1},
      {"settings file beside the host", plugin_command::store_ini_settings, nullptr, 0, 1},
      {"settings file too long", plugin_command::load_ini_settings, const_cast<char*>(too_long.c_str()), 0, 0},
      {"apply", plugin_command::apply_rules, &flag, 4, 0},
      {"apply without data", plugin_command::apply_rules, nullptr, 4, 0},
      {"clear", plugin_command::clear_rules, nullptr, 0, 0},
      {"code 22", 22, nullptr, 0, 0},
      {"menu command", plugin_command::menu_command, &menu_id, 0, 0},
      {"menu command without data", plugin_command::menu_command, nullptr, 0, 0},
      {"statistics", plugin_command::refresh_statistics, nullptr, 0, 0},
      {"event without data", plugin_command::host_event, nullptr, 0, 0},
      {"stop", plugin_command::stop, nullptr, 0, 1},
      {"detach", plugin_command::detach, nullptr, 0, 1},
      {"start without a host", plugin_command::start, nullptr, 0, 1},
  };
  // The loop goes on after a wrong answer, and the row's name tells which command gave it.
  for (const command_case& c : cases) EXPECT_EQ(send(plugin, c.code, c.data, c.kind), c.result) << c.name;
  EXPECT_NE(host_calls().find("get_plugin engine_service "), std::string::npos) << host_calls();
  plugin->release();
  // The store beside the host wrote the settings into this program's
  // settings file, which other tests share: they go again.
  const char* ini = get_host_ini_path();
  ASSERT_NE(ini, nullptr);
  // The buffer starts empty and the default is empty too, so "yes" can come just from the file the
  // store wrote.
  char enabled[8] = {};
  GetPrivateProfileStringA("AttachmentFilter", "EnablePlugin", "", enabled, sizeof enabled, ini);
  EXPECT_STREQ(enabled, "yes");
  // A null key deletes the whole section, unlike the null value further down, which removes a
  // single key and keeps the others.
  WritePrivateProfileStringA("AttachmentFilter", nullptr, nullptr, ini);
  WritePrivateProfileStringA("AttachmentFilter\\Rules", nullptr, nullptr, ini);
  // The start named the plug-in's reports in the host's settings file there
  // (the host test reads it back).
  const std::string host_ini = (fs::path(ini).parent_path() / "harbelt.ini").string();
  WritePrivateProfileStringA("EventReportFrom", "{7A3E5C11-2D4B-4E61-8F07-3C951A6E42D8}", nullptr,
                             host_ini.c_str());
}

// A storage whose sections cannot be opened for writing.
class unwritable_storage : public rule_storage_mem {
 public:
  // Sections still open for reading. A store into this storage therefore fails at its first
  // section opened for writing, which the trace test uses to get an error line.
  int open_section(const char* path, section parent, section* out, unsigned flags, cursor* position) override {
    if (flags & storage_flag::write) return 0;
    return rule_storage_mem::open_section(path, parent, out, flags, position);
  }
};

std::string file_text(const std::string& path) {
  // Binary mode keeps the carriage returns, which the comparison with the earlier run's text
  // needs. A missing file gives an empty text instead of an error.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The plug-in object starts its trace file: an earlier run's file is moved
// aside, and the traces of this run are all the file holds.
TEST(AttachguardTrace, TheObjectStartsItsTraceFile) {
  // The switch has to be in the registry before the module is loaded and the object made, because
  // the trace file is started by then.
  HKEY software = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE, "Software", &software), ERROR_SUCCESS);
  const DWORD files = 3;  // files, short times
  RegSetValueExA(software, "EnableQWINLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&files), sizeof files);
  RegCloseKey(software);
  // Traces of a program without a host's writer go beside the program.
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::filesystem::path folder = std::filesystem::path(program).parent_path();
  // A folder named log beside the program is taken if there is one. The test has to look in the
  // same place as the plug-in, or it would check files that nobody writes.
  if (std::filesystem::is_directory(folder / "log")) folder /= "log";
  const std::string log = (folder / "attachguard.log").string(), earlier = (folder / "attachguard.0").string();
  // Removing an old moved file first makes sure that what is found there later was moved in this
  // run. It is no error if there is none.
  std::filesystem::remove(earlier);
  // The stream is a temporary and closes at once, so the file is complete and no longer held open
  // when the plug-in moves it.
  std::ofstream(log, std::ios::binary) << "an earlier run\r\n";

  HMODULE module = LoadLibraryA((hbtest::out_dir() + "/attachguard.hfp").c_str());
  ASSERT_NE(module, nullptr);
  auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
  ASSERT_NE(entry, nullptr);
  harbelt_plugin* plugin = entry();
  ASSERT_NE(plugin, nullptr);
  unwritable_storage data;
  // The store is meant to fail: its error is the trace line looked for at the end.
  EXPECT_EQ(plugin->command(plugin_command_set, plugin_command::store_settings, &data, 2), 0);
  plugin->release();
  // The object is released and the module unloaded before the files are read and removed, so the
  // plug-in is done with them by then.
  FreeLibrary(module);

  const std::string text = file_text(log), moved = file_text(earlier);
  std::filesystem::remove(log);
  std::filesystem::remove(earlier);
  EXPECT_EQ(moved, "an earlier run\r\n");
  EXPECT_EQ(text.find("an earlier run"), std::string::npos) << text;
  EXPECT_NE(text.find("[rule_storage_base::store] error:1/"), std::string::npos) << text;
}

}  // namespace
