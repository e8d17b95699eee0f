// hb_log in the console stand-in beside the host stand-in "harbelt": filter
// nodes added, renamed and deleted from a log's grid become scope items of
// the console, and the grid's status texts reach the console's status bar.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "console_session.h"
#include "filter_editor_script.h"
#include "hb_input.h"
#include "hb_test.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/hb_cmn_ids.h"
#include "interfaces/view_parts.h"
#include "module/resource_ids.h"
#include "snapin_fixture.h"

namespace snapintest {
namespace {

void press(HWND dialog, int id) {
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

int answer_yes(void*, HWND, LPCSTR, LPCSTR, UINT) { return IDYES; }

class SnapInHarbelt : public SnapIn {
 protected:
  void SetUp() override {
    SnapIn::SetUp();
    install({"harbelt", "engine.dll", "libplatform.so", "libhbaccess.so"});
    std::filesystem::copy_file(std::filesystem::path(hbtest::test_dir()).parent_path() / "hb_test_rule_ctrl.dll",
                               folder + "hb_ctrls.dll");
    // harbelt runs on the machine's time: so does the console here.
    HbClockSetVirtual(FALSE);
    ASSERT_TRUE(harbelt.start({folder + "harbelt", "--forever", "--rate", "20"}));
    ASSERT_TRUE(harbelt.read_until("notify window up")) << harbelt.output();
    // hb_log.ini shows harbelt's connection log below the root.
    const std::string presets = folder + "presets.ini";
    for (const char* section : {"HarbeltConnections", "Fields"}) {
      std::vector<char> keys(32768, '\0');
      GetPrivateProfileSectionA(section, keys.data(), static_cast<DWORD>(keys.size()), presets.c_str());
      WritePrivateProfileSectionA(section, keys.data(), ini_path().c_str());
    }
    WritePrivateProfileStringA("Main", "Childs", "HarbeltConnections", ini_path().c_str());
    load_and_register();
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    session = std::make_unique<hb::host::console_session>();
    ASSERT_TRUE(session->open(CLSID_log_snapin));
    ASSERT_EQ(session->expand(session->root()), S_OK);
  }
  void TearDown() override {
    HbSetMessageBoxHandler(nullptr, nullptr);
    if (session) session->close();
    session.reset();
    OleUninitialize();
    SnapIn::TearDown();
  }
  // The command table of the view in the result pane, once the status shows
  // its log open (live, or not: a filter's view is not live).
  command_site* open_view(const char* open_status) {
    HWND view = nullptr;
    EXPECT_TRUE(hbtest::pump_until(
        [&] {
          view = find_text(session->frame(), "hb_log_ax_view");
          return view && session->status_text().find(open_status) != std::string::npos;
        },
        hbtest::kWaitMs, "the view with its log open"))
        << session->status_text();
    command_site* site = nullptr;
    SendMessageA(view, view_query_message, reinterpret_cast<WPARAM>(&IID_command_site), reinterpret_cast<LPARAM>(&site));
    return site;
  }
  std::string selected_text() {
    HWND tree = FindWindowExA(session->frame(), nullptr, WC_TREEVIEWA, nullptr);
    char text[256] = {};
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = TreeView_GetSelection(tree);
    item.pszText = text;
    item.cchTextMax = sizeof text;
    if (!item.hItem || !TreeView_GetItem(tree, &item)) return "";
    return text;
  }

  hbtest::running_program harbelt;
  std::unique_ptr<hb::host::console_session> session;
};

TEST_F(SnapInHarbelt, FilterNodesComeAndGoAsScopeItems) {
  ASSERT_EQ(session->select(session->find("/Connections")), S_OK);
  command_site* site = open_view("|Open live|");
  ASSERT_NE(site, nullptr);
  // The grid's status texts, joined by bars, are the console's status text.
  EXPECT_NE(session->status_text().find("|Open live|"), std::string::npos) << session->status_text();
  {
    logtest::filter_editor_script script("Remote Address");
    EXPECT_EQ(site->execute(site->find_id("log_filter_add")), 1);
  }
  EXPECT_EQ(session->tree_lines(), (std::vector<std::string>{"Firewall Logs [7,8]", "  Connections [9,9]",
                                                             "    Connections #0 [0,1]"}));
  EXPECT_EQ(selected_text(), "Connections #0");
  EXPECT_NE(session->find("/Connections/Connections #0"), 0);

  site = open_view("|Open successful|");
  ASSERT_NE(site, nullptr);
  {
    hbtest::modal_script rename([](HWND d, int) {
      SetDlgItemTextA(d, IDC_FILTER_NAME, "Edited");
      press(d, IDOK);
      return false;
    });
    EXPECT_EQ(site->execute(site->find_id("log_filter_edit")), 1);
  }
  EXPECT_NE(session->find("/Connections/Edited"), 0) << ::testing::PrintToString(session->tree_lines());

  HbSetMessageBoxHandler(answer_yes, nullptr);
  EXPECT_EQ(site->execute(site->find_id("log_filter_delete")), 1);
  EXPECT_EQ(session->tree_lines(), (std::vector<std::string>{"Firewall Logs [7,8]", "  Connections [9,9]"}));
}

}  // namespace
}  // namespace snapintest
