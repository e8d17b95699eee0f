// The browser toolbar button that shows and hides the bar.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "interfaces/browser_transfer.h"
#include "log_context.h"
#include "toolbar_button.h"

namespace {

// Registers the browser's toolbar button through RegisterExtension, reads its registry values
// back, then clears the button and expects that its key no longer opens. text_of answers "-" when
// a query fails, so a missing value is told apart from one that holds an empty text. Everything
// happens under HKEY_LOCAL_MACHINE, so the test needs write access there.
std::string text_of(HKEY key, const char* name) {
  char text[512] = {};
  DWORD size = sizeof text, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
      ERROR_SUCCESS)
    return "-";
  return text;
}

}  // namespace

TEST(ToolbarButton, SetTwiceGivesTheSameValuesAndClearRemovesTheKey) {
  log_context trace;
  const std::string key_name =
      std::string("SOFTWARE\\Microsoft\\Internet Explorer\\Extensions\\") + browser_bar_button_id;
  // The second round meets the key and values left by the first, which proves that registering
  // again overwrites them instead of failing.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(RegisterExtension(true, "Browser Adjustment", "Show/Hide Browser Adjustment",
                                  "/opt/hb/iepanel.dll", trace));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_name.c_str(), 0, KEY_READ, &key),
              ERROR_SUCCESS);
    EXPECT_EQ(text_of(key, "BandClsID"), browser_bar_class_id);
    EXPECT_EQ(text_of(key, "CLSID"), "{E0DD6CAB-2D10-11D2-8F1A-0000F87ABD16}");
    EXPECT_EQ(text_of(key, "Default Visible"), "Yes");
    EXPECT_EQ(text_of(key, "ButtonText"), "Browser Adjustment");
    EXPECT_EQ(text_of(key, "MenuStatusBar"), "Show/Hide Browser Adjustment");
    EXPECT_EQ(text_of(key, "HotIcon"), "/opt/hb/iepanel.dll,121");
    EXPECT_EQ(text_of(key, "Icon"), "/opt/hb/iepanel.dll,121");
    RegCloseKey(key);
  }
  // Clearing returns before the texts and the path are looked at, so null is allowed for them
  // here.
  EXPECT_TRUE(RegisterExtension(false, nullptr, nullptr, nullptr, trace));
  HKEY key = nullptr;
  EXPECT_NE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_name.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}
