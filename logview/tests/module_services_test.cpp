// hb_log's module services: strings, settings file, Paths key, conversions, display names,
// hb_ctrls.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <filesystem>
#include <string>

#include "hb_test.h"

#include "log_fixture.h"
#include "module/log_module.h"
#include "module/log_testing.h"
#include "module/resource_ids.h"

namespace logtest {
namespace {

// Calls the helper functions of hb_log and checks their answers against a state that each test
// sets up: a settings file in the fixture's folder, values under the Paths key, or a handler that
// receives the message boxes. The module remembers its handle, its folder and the outcome of
// loading hb_ctrls between calls. Tests change that state through log_test_set_module and
// log_test_reset, so the order of the calls within a test matters. The conversions depend on none
// of this and run without the fixture.
constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";

// Creates the key or opens the one that is there, so a second call for the same name replaces the
// value. A failed ASSERT leaves only this function; the calling test goes on.
void set_paths_value(const char* name, const char* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                 static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(key);
}

TEST_F(LogModule, StringsComeFromTheModulesTable) {
  EXPECT_STREQ(load_string_resource(IDS_PROCESS_NA).c_str(), "n/a");
  EXPECT_STREQ(load_string_resource(IDS_DIRECTION_IN).c_str(), "IN ");
  // A buffer of 4 bytes holds three characters.
  EXPECT_STREQ(load_string_resource(IDS_REASON, 4).c_str(), "Rea");
  // An id the table does not have gives an empty text, not an error.
  EXPECT_STREQ(load_string_resource(9999).c_str(), "");
  EXPECT_STREQ(load_string_resource(IDS_RELATIONS).c_str(),
               "equals (approx.)\ngreater than\nless than\nbetween");
  // This comes last because the null module stays set for the calls after it, and they find no
  // strings.
  log_test_set_module(nullptr, folder.c_str());
  EXPECT_STREQ(load_string_resource(IDS_PROCESS_NA).c_str(), "");
}

TEST_F(LogModule, TheSettingsFileLiesBesideTheModule) {
  EXPECT_EQ(std::string(get_log_ini_path()), folder + "hb_log.ini");
  log_test_set_module(GetModuleHandleA(nullptr), "");
  EXPECT_EQ(get_log_ini_path(), nullptr);
}

TEST_F(LogModule, PathsValues) {
  // A value that ends in a slash or a backslash is a folder, and the file's name is added to it.
  // Any other text is taken as the whole path, even with another file name, and a missing or empty
  // value leaves the bare name.
  EXPECT_STREQ(read_paths_value("dnsstore.hfp").c_str(), "dnsstore.hfp");
  set_paths_value("dnsstore.hfp", "/opt/harbelt/plugins/");
  EXPECT_STREQ(read_paths_value("dnsstore.hfp").c_str(), "/opt/harbelt/plugins/dnsstore.hfp");
  set_paths_value("dnsstore.hfp", "C:\\Program Files\\Harbelt\\");
  EXPECT_STREQ(read_paths_value("dnsstore.hfp").c_str(),
               "C:\\Program Files\\Harbelt\\dnsstore.hfp");
  set_paths_value("dnsstore.hfp", "/opt/other/dns.hfp");
  EXPECT_STREQ(read_paths_value("dnsstore.hfp").c_str(), "/opt/other/dns.hfp");
  set_paths_value("dnsstore.hfp", "");
  EXPECT_STREQ(read_paths_value("dnsstore.hfp").c_str(), "dnsstore.hfp");
}

TEST(LogConversions, AddressesAndIdentifiers) {
  EXPECT_EQ(reverse_ip_bytes(0x0100A8C0u), 0xC0A80001u);
  EXPECT_EQ(reverse_ip_bytes(0x12345678u), 0x78563412u);
  const GUID id = {0xA1B2C3D4, 0xE5F6, 0x0708, {0x09, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0x6F, 0x70}};
  EXPECT_STREQ(guid_to_string(id).c_str(), "?A1B2C3D4-E5F6-0708-091A-2B3C4D5E6F70?");
  // The same digits StringFromCLSID gives, between its braces.
  LPOLESTR wide = nullptr;
  ASSERT_EQ(StringFromCLSID(id, &wide), S_OK);
  char text[64] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text, nullptr, nullptr);
  CoTaskMemFree(wide);
  std::string braces = text;
  // Position 1 skips the opening brace or "?", and 36 characters are the 32 digits with their four
  // hyphens.
  EXPECT_EQ(braces.substr(1, 36), std::string(guid_to_string(id).c_str()).substr(1, 36));
}

struct box_record {
  std::string text, caption;
  UINT type = 0;
  HWND owner = nullptr;
  int count = 0;
};

// Stands in for the message box: the context is the box_record given with the handler. The texts
// are copied, so the test can read them after the call, and IDOK answers as if the button had been
// pressed.
int record_box(void* context, HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  auto* box = static_cast<box_record*>(context);
  box->text = text;
  box->caption = caption;
  box->type = type;
  box->owner = owner;
  ++box->count;
  return IDOK;
}

TEST_F(LogModule, DisplayNamesAreUniqueAmongOtherSections) {
  const std::string ini = ini_path();
  WritePrivateProfileStringA("Main", "DisplayName", "Firewall Logs", ini.c_str());
  WritePrivateProfileStringA("Filter1", "DisplayName", "Blocked", ini.c_str());
  WritePrivateProfileStringA("Filter2", "DisplayName", "Mail", ini.c_str());
  box_record box;
  HbSetMessageBoxHandler(record_box, &box);
  // The parent is a mere number and no window; the test only checks that it arrives as the owner
  // of the box.
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(4711));
  // The own section is skipped whatever the case of its name.
  EXPECT_TRUE(check_display_name_unique("Blocked", "FILTER1", parent, true));
  // Names are compared with case.
  EXPECT_TRUE(check_display_name_unique("blocked", "Filter2", parent, true));
  EXPECT_TRUE(check_display_name_unique("New", "Filter3", parent, true));
  EXPECT_EQ(box.count, 0);
  // The last argument decides only whether the box is shown; the answer is false either way.
  EXPECT_FALSE(check_display_name_unique("Blocked", "Filter2", parent, false));
  EXPECT_EQ(box.count, 0);
  EXPECT_FALSE(check_display_name_unique("Blocked", "Filter2", parent, true));
  EXPECT_EQ(box.count, 1);
  EXPECT_EQ(box.text,
            "Cannot rename Blocked: Filter with the name you specified already exists. Specify "
            "another filter name.");
  EXPECT_EQ(box.caption, "Cannot Rename Filter");
  EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
  EXPECT_EQ(box.owner, parent);
  // A null name or section is refused without a box, although the last argument asks for one.
  EXPECT_FALSE(check_display_name_unique(nullptr, "Filter2", parent, true));
  EXPECT_FALSE(check_display_name_unique("Blocked", nullptr, parent, true));
  EXPECT_EQ(box.count, 1);
  // The handler holds a pointer to the local box, so it is taken out before the box goes.
  HbSetMessageBoxHandler(nullptr, nullptr);
}

TEST_F(LogModule, HbCtrlsIsTriedOnceFromTheModulesFolder) {
  EXPECT_EQ(load_hb_ctrls(), nullptr);
  // A library put there afterwards is not tried: the failed load stays.
  std::filesystem::copy_file(hbtest::out_dir() + "/hb_cmn.dll", folder + "hb_ctrls.dll");
  EXPECT_EQ(load_hb_ctrls(), nullptr);
  // The reset forgets the failed load, and only then is the library in the folder tried.
  log_test_reset();
  HMODULE loaded = load_hb_ctrls();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(load_hb_ctrls(), loaded);
  char path[MAX_PATH] = {};
  GetModuleFileNameA(loaded, path, sizeof path);
  EXPECT_EQ(std::string(path), folder + "hb_ctrls.dll");
}

}  // namespace
}  // namespace logtest
