// hb_log.dll as a host loads it: its strings in the language of the machine, its icons, its unload.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <filesystem>
#include <string>

#include "hb_test.h"
#include "module/resource_ids.h"

namespace logtest {
namespace {

// A copy of the module with its language scripts and the product's macros
// in a folder of the test's own.
class Deliverable : public ::testing::Test {
 protected:
  void SetUp() override {
    HbRootPath();
    folder = hbtest::make_temp_dir("hb_log") + "/";
    for (const char* file : {"hb_log.dll", "hb_log.en", "hb_log.de", "rc_macro.lst"})
      std::filesystem::copy_file(hbtest::out_dir() + "/" + file, folder + file);
  }
  void set_language(const char* code) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Language", 0, nullptr,
                    0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(code),
                   static_cast<DWORD>(strlen(code) + 1));
    RegCloseKey(key);
  }
  std::string text(HMODULE module, UINT id) {
    char buffer[256] = {};
    LoadStringA(module, id, buffer, sizeof buffer);
    return buffer;
  }
  std::string folder;
};

TEST_F(Deliverable, LoadsWithItsStringsAndIcons) {
  const int icons_before = HbGdiObjectCount(HbGdiIconType());
  HMODULE module = LoadLibraryA((folder + "hb_log.dll").c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_NE(GetProcAddress(module, "DllMain"), nullptr);
  EXPECT_EQ(text(module, IDS_PROCESS_NA), "n/a");
  EXPECT_EQ(text(module, IDS_REASON_PUBLISHER), "Allow connection to Quellor Publisher Service");
  EXPECT_EQ(text(module, IDS_TIMESPAN_DAYS), "%d day(s) %02d:%02d:%02d");
  for (int id : {138, 139, 140, 141, 142, 143, 144, 168, 185, 186}) {
    HICON icon =
        static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
    EXPECT_NE(icon, nullptr) << id;
    if (icon) DestroyIcon(icon);
  }
  // The two special-process icons live while the module is loaded.
  EXPECT_EQ(HbGdiObjectCount(HbGdiIconType()), icons_before + 2);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(HbGdiObjectCount(HbGdiIconType()), icons_before);
}

TEST_F(Deliverable, TakesTheLanguageOfTheMachine) {
  set_language("DE");
  HMODULE module = LoadLibraryA((folder + "hb_log.dll").c_str());
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(text(module, IDS_PROCESS_NA), "k. A.");
  EXPECT_EQ(text(module, IDS_DIRECTION_IN), "EIN ");
  EXPECT_EQ(text(module, IDS_TIMESPAN_DAYS), "%d Tag(e) %02d:%02d:%02d");
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
}  // namespace logtest
