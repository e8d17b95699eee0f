// The stored selection: written to "update.ini", read back, and read from the
// registry when the file has no value.
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/parser/update_parser.h"
#include "update/settings/engine_settings.h"

namespace {

class SelectionState : public ::testing::Test {
 protected:
  void SetUp() override {
    settings().settings_path = hbtest::make_temp_dir("state") + "/update.ini";
    settings().download_dir = "/dl/";
    settings().write_log = false;
    fill(saved);
    fill(loaded);
  }
  void TearDown() override { settings().write_log = true; }
  static void fill(CUpdateParser& parser) {
    for (uint32_t id : {0x10u, 0x20u}) {
      parser.applications.push_back(std::make_unique<update_application>());
      parser.applications.back()->id = id;
      parser.applications.back()->exec = "app" + std::to_string(id) + ".dll";
      parser.components.push_back(std::make_unique<update_component>());
      parser.components.back()->id = id + 1;
      parser.components.back()->file_name = "comp" + std::to_string(id) + ".zip";
    }
  }
  std::string ini(const char* key) const {
    char value[64] = {};
    GetPrivateProfileStringA("ParserState", key, "<none>", value, sizeof value,
                             settings().settings_path.c_str());
    return value;
  }
  CUpdateParser saved, loaded;
};

TEST_F(SelectionState, RoundTripThroughTheSettingsFile) {
  WritePrivateProfileStringA("ParserState", "Stale", "1", settings().settings_path.c_str());
  saved.applications[0]->found = true;
  saved.applications[0]->to_update = true;
  saved.applications[1]->found = true;
  saved.components[1]->to_download = true;
  saved.save_state();
  EXPECT_EQ(ini("Stale"), "<none>");  // the section is written anew
  EXPECT_EQ(ini("App 00000010"), "1, 1");
  EXPECT_EQ(ini("App 00000020"), "1, 0");
  EXPECT_EQ(ini("Comp 00000011"), "0");
  EXPECT_EQ(ini("Comp 00000021"), "1");
  EXPECT_TRUE(loaded.load_state());
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(loaded.applications[i]->found, saved.applications[i]->found) << i;
    EXPECT_EQ(loaded.applications[i]->to_update, saved.applications[i]->to_update) << i;
    EXPECT_EQ(loaded.components[i]->to_download, saved.components[i]->to_download) << i;
  }
  EXPECT_EQ(loaded.components[0]->local_path, "/dl/comp16.zip");
}

TEST_F(SelectionState, RegistryWhenTheFileHasNoValue) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quellor\\qupdate\\ParserState", 0,
                            nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  auto set = [&](const char* name, const char* value) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(strlen(value) + 1));
  };
  set("App 00000010", "1, 0");
  set("Comp 00000011", "1");
  set("Comp 00000021", "1");
  RegCloseKey(key);
  WritePrivateProfileStringA("ParserState", "Comp 00000021", "0", settings().settings_path.c_str());
  // No value at all: to update when found and not up to date.
  loaded.applications[1]->found = true;
  loaded.components[0]->to_download = false;
  loaded.load_state();
  EXPECT_TRUE(loaded.applications[0]->found);
  EXPECT_FALSE(loaded.applications[0]->to_update);
  EXPECT_TRUE(loaded.applications[1]->to_update);
  EXPECT_TRUE(loaded.components[0]->to_download);
  EXPECT_FALSE(loaded.components[1]->to_download);  // the file's value wins
}

}  // namespace
