// Client registration: the presets merge into "hb_log.ini" and the
// [PurgeTable] version stamp.
#include <cstring>
#include <string>

#include "engine_fixture.h"
#include "hb_test.h"

namespace enginetest {
namespace {

class PresetsTest : public Engine {
 protected:
  std::string log_ini() const { return folder + "hb_log.ini"; }
  std::string read(const std::string& file, const char* section, const char* key) const {
    char value[1024] = {};
    GetPrivateProfileStringA(section, key, "<none>", value, sizeof value, file.c_str());
    return value;
  }
  void presets(const std::string& text) const { hbtest::write_file(folder + "presets.ini", text); }
  void register_with(int32_t purge_version) {
    uint32_t record[6] = {1, 2, 3, 4, 5, static_cast<uint32_t>(purge_version)};
    ASSERT_EQ(db->register_client(record), 0);
  }
  void set_language(const char* code) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Language", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(code), DWORD(std::strlen(code) + 1));
    RegCloseKey(key);
  }
};

TEST_F(PresetsTest, FirstRegistrationCopiesEverySection) {
  presets("[PresetsVer]\nIniSectionVer=3, 00000000\n"
          "[Root]\nDisplayName=Logs\n"
          "[Traffic]\nDisplayName=$TRAFFIC$ view\n_NoCopyIfExist=yes\n_parent=Root\n");
  hbtest::write_file(folder + "presets.en", "[Names]\n$TRAFFIC$=Traffic\n");
  register_with(0);
  EXPECT_EQ(read(log_ini(), "Traffic", "DisplayName"), "Traffic view");
  EXPECT_EQ(read(log_ini(), "Traffic", "_NoCopyIfExist"), "yes");
  EXPECT_EQ(read(log_ini(), "Traffic", "_parent"), "<none>");
  EXPECT_EQ(read(log_ini(), "Root", "Childs"), "Traffic");
  EXPECT_EQ(read(log_ini(), "PresetsVer", "IniSectionVer"), "3, 00000000");
  EXPECT_NE(read(log_ini(), "Fields", "0").find("Record Size"), std::string::npos);
  EXPECT_EQ(db->info.client_registered, 1);
  EXPECT_TRUE(db->defer_error_dialogs);

  // A parent that lists the child already gets nothing added.
  register_with(0);
  EXPECT_EQ(read(log_ini(), "Root", "Childs"), "Traffic");
}

TEST_F(PresetsTest, EditedSectionSurvivesUntilNewerPresetsArrive) {
  presets("[PresetsVer]\nIniSectionVer=3, 00000000\n[Traffic]\nDisplayName=Shipped\n_NoCopyIfExist=yes\n");
  register_with(0);
  WritePrivateProfileStringA("Traffic", "DisplayName", "Mine", log_ini().c_str());
  register_with(0);
  EXPECT_EQ(read(log_ini(), "Traffic", "DisplayName"), "Mine");
  presets("[PresetsVer]\nIniSectionVer=4, 00000000\n[Traffic]\nDisplayName=Shipped\n_NoCopyIfExist=yes\n");
  register_with(0);
  EXPECT_EQ(read(log_ini(), "Traffic", "DisplayName"), "Shipped");
  EXPECT_EQ(read(log_ini(), "PresetsVer", "IniSectionVer"), "4, 00000000");
}

TEST_F(PresetsTest, LanguageFileFallsBackToEnglish) {
  presets("[View]\nDisplayName=$NAME$\n");
  hbtest::write_file(folder + "presets.en", "[Names]\n$NAME$=English\n");
  hbtest::write_file(folder + "presets.de", "[Names]\n$NAME$=Deutsch\n");
  set_language("de");
  register_with(0);
  EXPECT_EQ(read(log_ini(), "View", "DisplayName"), "Deutsch");
  set_language("fr");
  register_with(0);
  EXPECT_EQ(read(log_ini(), "View", "DisplayName"), "English");
}

TEST_F(PresetsTest, PurgeTableFollowsTheClientsVersion) {
  set_ini("PurgeTable", "IniSectionVer", "3, 00000000");
  set_ini("PurgeTable", "logs", "1, 2, Traffic");
  register_with(5);
  EXPECT_EQ(ini("PurgeTable", "logs"), "<none>");
  EXPECT_EQ(ini("PurgeTable", "IniSectionVer"), "<none>");
  register_with(5);
  EXPECT_EQ(ini("PurgeTable", "IniSectionVer"), "5, 00000000");
  // A lower version is written as it is: the comparison is signed.
  register_with(-1);
  EXPECT_EQ(ini("PurgeTable", "IniSectionVer"), "-1, 00000000");
}

TEST_F(PresetsTest, NullRecordClearsTheRegistrationOnly) {
  register_with(0);
  ASSERT_EQ(db->register_client(nullptr), 0);
  EXPECT_EQ(db->info.client_registered, 0);
  EXPECT_TRUE(db->defer_error_dialogs);
  void* record = nullptr;
  ASSERT_EQ(db->get_client_record(&record), 0);
  EXPECT_EQ(static_cast<uint32_t*>(record)[0], 0u);
}

}  // namespace
}  // namespace enginetest
