// The debug switch of the help dialogs in the host settings file: "*" after
// every non-empty control text, the switch written back as found. A program
// of its own, as the settings file is the program's.
#include <gtest/gtest.h>

#include <string>

#include "base/module.h"
#include "mfc_test_ids.h"
#include "mfc_test_kit.h"
#include "plugin_fw/mfc/help_dialog.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

using mfctest::scripted;

TEST(HelpDebugSwitch, MarksEveryControlTextAndKeepsTheSwitchsSpelling) {
  get_module()->init(GetModuleHandleA(nullptr));
  struct switch_case {
    const char* stored;  // null: no value
    const char* ok_text;
    const char* label_text;
    const char* written_back;
  };
  const switch_case cases[] = {
      {nullptr, "OK", "Name:", "no"},
      {"1", "OK*", "Name:*", "1"},
      {"True", "OK*", "Name:*", "true"},
      {"n", "OK", "Name:", "n"},
  };
  const char* ini = get_host_ini_path();
  ASSERT_NE(ini, nullptr);
  for (const switch_case& c : cases) {
    WritePrivateProfileStringA("Debug", nullptr, nullptr, ini);
    if (c.stored) WritePrivateProfileStringA("Debug", "AddDebugSymbolToDlgControls", c.stored, ini);
    std::string ok, label, empty = "unread";
    CHelpDialog dialog(IDD_HELP);
    scripted script({[&](HWND d) {
      ok = mfctest::text_of(GetDlgItem(d, IDOK));
      label = mfctest::text_of(GetDlgItem(d, IDC_LABEL));
      // The static without an id and without text stays empty.
      for (HWND child = GetWindow(d, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) == -1) empty = mfctest::text_of(child);
    }});
    dialog.DoModal();
    char stored[32] = {};
    GetPrivateProfileStringA("Debug", "AddDebugSymbolToDlgControls", "", stored, sizeof stored,
                             ini);
    EXPECT_EQ(ok, c.ok_text) << (c.stored ? c.stored : "none");
    EXPECT_EQ(label, c.label_text);
    EXPECT_EQ(empty, "");
    EXPECT_EQ(std::string(stored), c.written_back);
  }
  DeleteFileA(ini);
}

}  // namespace
