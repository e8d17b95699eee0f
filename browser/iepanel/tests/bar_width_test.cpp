// The bar's default width in the browser's Explorer-bar settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "bar_width.h"
#include "interfaces/browser_transfer.h"
#include "log_context.h"

TEST(BarWidth, WrittenUnderAnExistingExplorerBarsKeyOnly) {
  log_context trace;
  const std::string bars = "Software\\Microsoft\\Internet Explorer\\Explorer Bars";
  EXPECT_FALSE(SetDefaultBarWidth(204, "Browser Adjustment", trace));
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, bars.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS)
      << "not created";

  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, bars.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(SetDefaultBarWidth(204, "Browser Adjustment", trace));
    const std::string bar = bars + "\\" + browser_bar_class_id;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, bar.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    char name[64] = {};
    DWORD size = sizeof name, type = 0;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(name), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Browser Adjustment");
    BYTE bytes[16] = {};
    size = sizeof bytes;
    EXPECT_EQ(RegQueryValueExA(key, "BarSize", nullptr, &type, bytes, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    ASSERT_EQ(size, 8u);
    const BYTE expected[8] = {204, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
    RegCloseKey(key);
  }
}
