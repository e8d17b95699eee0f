// The active-content options chosen in hb_cmn's column dialog, opened from
// the band's context menu: the pane and its update map rebuilt, a state
// pushed for a hidden option shown once the option is, the order kept.
#include <string>
#include <vector>

#include <commctrl.h>

#include <hb_testing.h>

#include "bar_fixture.h"
#include "interfaces/hb_cmn_ids.h"

namespace {

using bartest::BarFixture;

// Drives the column dialog without a user and checks what it does to the Active Content pane,
// whose index this is. The menu handler picks the first context menu command, the dialog handler
// then works the real controls, and the test reads back the items, their states and the .ini file.
// Both handlers must be installed before context_menu() is called, and TearDown() removes them so
// that they don't outlast the test.
constexpr int ac = 2;

UINT CALLBACK first_command(HMENU menu, UINT, int, int, HWND, LPVOID) {
  return GetMenuItemID(menu, 0);
}

// Shows ActiveX (the fifth line), moves it above Referrers, accepts.
BOOL choose_activex(void*, HWND dialog, int) {
  HWND list = GetDlgItem(dialog, IDC_HB_CMN_COLUMNS);
  ListView_SetCheckState(list, 4, TRUE);
  const UINT state = LVIS_SELECTED | LVIS_FOCUSED;
  // The Up button acts on the selected line, so the line is selected before the click.
  ListView_SetItemState(list, 4, state, state);
  SendMessageA(GetDlgItem(dialog, IDC_HB_CMN_UP), BM_CLICK, 0, 0);
  SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  return FALSE;
}

class BarOptions : public BarFixture {
 protected:
  void SetUp() override {
    BarFixture::SetUp();
    // hb_cmn is found beside the host's engine library.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Paths", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string engine = hbtest::out_dir() + "/engine.dll";
    RegSetValueExA(key, "engine.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(engine.c_str()),
                   static_cast<DWORD>(engine.size() + 1));
    RegCloseKey(key);
  }
  void TearDown() override {
    HbSetDialogHandler(nullptr, nullptr);
    HbSetTrackPopupMenuHandler(nullptr, nullptr);
  }
};

TEST_F(BarOptions, TheColumnDialogShowsAHiddenOptionWithTheStateTheHostPushed) {
  hbtest::transfer_double server;
  ASSERT_TRUE(server.start());
  open(&server);
  // Entry 1 is the pane's switch and entry 8 is ActiveX, which has no item yet; its state must be
  // kept until it is shown.
  for (int entry : {1, 8}) {
    ASSERT_TRUE(server.post(WM_APP + 1, static_cast<WPARAM>(entry), 1));
    ASSERT_TRUE(server.wait_for("pushed"));
  }
  update();
  // The switch, four visible options and the two commands at the end.
  ASSERT_EQ(items(ac).size(), 7u) << "ActiveX hidden";

  HbSetTrackPopupMenuHandler(first_command, nullptr);
  HbSetDialogHandler(choose_activex, nullptr);
  EXPECT_EQ(session_.context_menu(session_.caption_point()), S_OK);

  std::vector<std::string> texts;
  for (LPARAM item : items(ac)) texts.push_back(text(item));
  EXPECT_EQ(texts, (std::vector<std::string>{"Enable AC blocking", "Cookies",
                                             "External active content", "Pop-up windows",
                                             "ActiveX", "Referrers", "This site properties",
                                             "Exclusions"}));
  EXPECT_EQ(info(items(ac)[4]).command_id, 1022);
  // One digit per item: the switch at 0 and ActiveX at 4 are checked.
  EXPECT_EQ(checked(ac), "10001000") << "ActiveX shows the pushed state";
  update();
  EXPECT_EQ(enabled(ac), "11111101") << "the new map; no host for the site's properties";

  // ActiveX was checked by the push, so this click clears it and the bar sends 0.
  click(ac, 4);
  EXPECT_TRUE(server.wait_for("state 8 0"));
  EXPECT_EQ(session_.close(), S_OK);
  EXPECT_EQ(read_ini("Active content", "ActiveX"), "yes");
  // Stored positions count the options from 0 without the switch, so item 4 is position 3; ActiveX
  // and Referrers have changed places.
  EXPECT_EQ(read_ini("Active content pos", "ActiveX"), "3");
  EXPECT_EQ(read_ini("Active content pos", "Referrers"), "4");
  EXPECT_TRUE(server.close());
}

}  // namespace
