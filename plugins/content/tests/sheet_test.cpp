// Tests of contentguard's settings sheet and site dialogs, run through
// active_content_int2 in the loaded module and driven as a person would:
// Cancel keeps the plug-in untouched, the add dialog's refusals, a cancelled
// new site going again, the enabling by the web flag, OK merging the user's
// changes with an assistant's made meanwhile, and the choice buttons of a
// picked item shown whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <commctrl.h>
#include <prsht.h>
#include <windows.h>

#include "hb_dialog_steps.h"
#include "hb_input.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "hb_testing.h"
#include "interfaces/active_content_int.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_event_record.h"
#include "interfaces/host_services.h"

namespace {

// Logs what reaches the engine, in order: the pattern of a record longer than 8 bytes, or "clear"
// with the code for a shorter one. An empty log therefore means that nothing was committed.
struct recording_rules : engine_service {
  int set_dns_cache(int) override { return 0; }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int send_record(int, int code, const void* data, uint32_t length, int, int, int) override {
    const auto* record = static_cast<const host_rule_record*>(data);
    calls.push_back(length > 8 ? std::string(record->pattern) : "clear " + std::to_string(code));
    return 1;
  }
  int answer(int, const void*, uint32_t, int, int, int) override { return 0; }
  double time_to_date(uint32_t, uint32_t) override { return 0; }
  std::vector<std::string> calls;
};

// A position is the address of a string inside the vector, so the vector must not grow or shrink
// while a walk is under way.
struct site_names : host_site_names {
  std::vector<std::string> names{"news.example", "shop.example"};
  void* first() override { return names.empty() ? nullptr : &names[0]; }
  void* next(void* at) override {
    // Steps to the neighbouring string. One past the last element is turned into null, which ends
    // the walk.
    auto* p = static_cast<std::string*>(at) + 1;
    return p < names.data() + names.size() ? p : nullptr;
  }
  const char* text(void* at) override { return static_cast<std::string*>(at)->c_str(); }
};

// Permits settings changes at all times and offers two services: the rule log and the site names
// that fill the add dialog's box.
struct fake_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID& id, const GUID& iid) override {
    if (id == engine_service_id && iid == engine_service_interface_id) return &rules;
    if (id == site_names_service_id && iid == site_names_interface_id) return &names;
    return nullptr;
  }
  int32_t query(int code, const void*, uint32_t, void* output, uint32_t size) override {
    if (output && size >= 4) {
      const uint32_t answer = code == host_query::may_change_settings ? 1 : 0;
      std::memcpy(output, &answer, 4);
    }
    return 1;
  }
  recording_rules rules;
  site_names names;
};

using hbtest::box_answers;
using hbtest::click;
using hbtest::dialog_steps;
using hbtest::page_of;
using hbtest::title_of;

// Reads one column of a list view, top to bottom. The buffer's address can be sent in a message
// because the dialogs run in this process. Texts are cut at 63 characters.
std::vector<std::string> rows_of(HWND list, int column = 0) {
  std::vector<std::string> rows;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[64] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    // The row goes in the message's first parameter and the column in the structure; this message
    // needs no mask.
    SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    rows.push_back(text);
  }
  return rows;
}

// Attaches and starts the plug-in and gives it two sites, so the tests begin with a.example and
// b.example. The dialogs work on their own copy, and the tests compare that with the plug-in's
// list to see when changes go over.
class ContentguardSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    module = LoadLibraryA((hbtest::out_dir() + "/contentguard.hfp").c_str());
    ASSERT_NE(module, nullptr);
    auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module, "get_harbelt_plugin")));
    plugin = entry();
    ASSERT_NE(plugin, nullptr);
    ac = static_cast<active_content_int2*>(plugin->query_interface(IID_active_content_int2));
    ASSERT_EQ(plugin->command(plugin_command_set, plugin_command::attach, static_cast<harbelt_core*>(&host), 0), 1);
    ASSERT_EQ(plugin->command(plugin_command_set, plugin_command::start, nullptr, 0), 1);
    ac->find_or_create_host_config("a.example", true);
    ac->find_or_create_host_config("b.example", true);
    // Drops whatever was sent during the set-up, so that a test sees only the records its own
    // actions cause.
    host.rules.calls.clear();
  }
  // Taken down in the reverse order of the set-up: stop, detach from the host, release, and the
  // module last, since the plug-in's code is gone after that.
  void TearDown() override {
    plugin->command(plugin_command_set, plugin_command::stop, nullptr, 0);
    plugin->command(plugin_command_set, plugin_command::detach, nullptr, 0);
    EXPECT_EQ(plugin->release(), 0u);
    FreeLibrary(module);
  }
  // Asks the plug-in and not the sheet, so changes still pending in an open sheet don't show here.
  std::vector<std::string> hosts() {
    std::vector<std::string> names;
    for (void* at = ac->get_first_host(); at; at = ac->get_next_host(at)) {
      char name[64] = {};
      ac->get_host_name(at, name, sizeof name);
      names.push_back(name);
    }
    return names;
  }

  // A member of the fixture, so it is still alive when TearDown sends stop and detach.
  fake_host host;
  HMODULE module = nullptr;
  harbelt_plugin* plugin = nullptr;
  active_content_int2* ac = nullptr;
};

TEST_F(ContentguardSheet, CancelAfterAddingAndRemovingSitesLeavesThePluginUntouched) {
  box_answers boxes({IDYES});
  std::vector<std::string> during;
  // The steps are set up before the sheet is opened, because the opening call returns only when
  // the sheet has closed. Each step waits for a window by title, so the sheet has a second step
  // for the time after the nested dialogs.
  dialog_steps steps({
      {"Active Content Properties",
       [&](HWND sheet) {
         HWND page = page_of(sheet);
         // The first entry records which page is in front: opening the host list starts on
         // "Exclusions".
         during.push_back(title_of(page));
         click(page, 1012);  // removes the selected a.example
         during.insert(during.end(), {"after remove"});
         for (const auto& row : rows_of(GetDlgItem(page, 1030))) during.push_back(row);
         click(page, 1011);
       }},
      {"Add Site",
       [](HWND dialog) {
         EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 1035)));
         EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 1049)));
         // Two entries, one for each name the fake host offers.
         EXPECT_EQ(SendMessageA(GetDlgItem(dialog, 1035), CB_GETCOUNT, 0, 0), 2);
         // The prefix is dropped before the name is used: the next dialog's title has NEW.EXAMPLE
         // in capitals, and the list row shows new.example.
         SetWindowTextA(GetDlgItem(dialog, 1035), "HTTP://new.example");
         click(dialog, IDOK);
       }},
      {"Edit Properties for NEW.EXAMPLE", [](HWND dialog) { click(dialog, IDOK); }},
      {"Active Content Properties",
       [&](HWND sheet) {
         for (const auto& row : rows_of(GetDlgItem(page_of(sheet), 1030))) during.push_back(row);
         // Posted and not sent, so that this step returns before the sheet begins to close.
         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
       }},
  });
  // True although the sheet is cancelled: the result says that the sheet was shown, not that OK
  // was pressed. The site dialog's call differs and returns false on Cancel.
  EXPECT_TRUE(ac->open_host_list(nullptr));
  EXPECT_TRUE(steps.all_done());
  // After the removal only b.example is left; after the addition the list holds b.example and
  // new.example. Both changes are visible in the sheet while the plug-in's own list still has its
  // first two sites.
  EXPECT_EQ(during, (std::vector<std::string>{"Exclusions", "after remove", "b.example", "b.example", "new.example"}));
  EXPECT_EQ(boxes.texts, std::vector<std::string>{"Active Content: Are you sure remove selected host from the list?"});
  EXPECT_EQ(hosts(), (std::vector<std::string>{"a.example", "b.example"}));
  EXPECT_TRUE(host.rules.calls.empty());
}

TEST_F(ContentguardSheet, TheAddDialogRefusesAndACancelledNewSiteGoesAgain) {
  // One answer for each message box in turn: OK for the missing name, No for the offer to open the
  // listed site's properties.
  box_answers boxes({IDOK, IDNO});
  std::vector<std::string> rows;
  dialog_steps steps({
      {"Active Content Properties", [](HWND sheet) { click(page_of(sheet), 1011); }},
      {"Add Site",
       [](HWND dialog) {
         click(dialog, IDOK);  // empty: message 102
         // Differs from the listed a.example only in case, and so counts as already on the list.
         SetWindowTextA(GetDlgItem(dialog, 1035), "A.EXAMPLE");
         click(dialog, IDOK);  // listed, and No: the dialog stays
         EXPECT_TRUE(IsWindow(dialog));
         SetWindowTextA(GetDlgItem(dialog, 1035), "c.example");
         click(dialog, IDOK);
       }},
      {"Edit Properties for C.EXAMPLE", [](HWND dialog) { click(dialog, IDCANCEL); }},
      {"Active Content Properties",
       [&](HWND sheet) {
         rows = rows_of(GetDlgItem(page_of(sheet), 1030));
         // OK and not Cancel, so the check of the plug-in's list proves that c.example was really
         // gone from the sheet's copy.
         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
       }},
  });
  EXPECT_TRUE(ac->open_host_list(nullptr));
  EXPECT_TRUE(steps.all_done());
  EXPECT_EQ(rows, (std::vector<std::string>{"a.example", "b.example"}));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{
                             "Active Content: Specify the host name.",
                             "Active Content: The host you specified is already on the list. Open its properties?"}));
  EXPECT_EQ(hosts(), (std::vector<std::string>{"a.example", "b.example"}));
}

TEST_F(ContentguardSheet, WithWebFilteringOffTheExclusionsAreDisabled) {
  ac->set_flag(0);
  std::vector<bool> enabled;
  dialog_steps steps({{"Active Content Properties", [&](HWND sheet) {
                         HWND page = page_of(sheet);
                         for (int id : {1030, 1011, 1012, 1031, 1032}) enabled.push_back(IsWindowEnabled(GetDlgItem(page, id)));
                         // The web page's tree and choices follow the same flag; the mail page's do not.
                         SendMessageA(sheet, PSM_SETCURSEL, 0, 0);
                         HWND tree = GetDlgItem(page_of(sheet), 1002);
                         enabled.push_back(IsWindowEnabled(tree));
                         auto group = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
                         // The choice buttons belong to a selected item, so the first group's
                         // first child is selected before button 102 is looked at.
                         SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET,
                                      SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(group)));
                         // IsWindowEnabled also returns false for a missing window, so without
                         // this check an absent button would pass as a disabled one.
                         EXPECT_NE(GetDlgItem(page_of(sheet), 102), nullptr);
                         enabled.push_back(IsWindowEnabled(GetDlgItem(page_of(sheet), 102)));
                         SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
                         enabled.push_back(IsWindowEnabled(GetDlgItem(page_of(sheet), 1002)));
                         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                       }}});
  EXPECT_TRUE(ac->open_host_list(nullptr));
  // In order: the five controls of the exclusions page, the web page's tree and its first choice,
  // all disabled, then the mail page's tree, enabled.
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, false, false, true}));
}

TEST_F(ContentguardSheet, OkKeepsWhatAnAssistantChangedMeanwhile) {
  dialog_steps steps({{"Active Content Properties", [&](HWND sheet) {
                         // The web page: Cookies, then its third choice (Block).
                         HWND page = page_of(sheet);
                         HWND tree = GetDlgItem(page, 1002);
                         // The root's first item is a group heading; the settings are its
                         // children, and Cookies is the first of them.
                         auto group = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
                         auto cookies = reinterpret_cast<HTREEITEM>(
                             SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(group)));
                         SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(cookies));
                         // The choice buttons are numbered from 102, so 104 is the third.
                         click(page, 104);
                         // Meanwhile another thread blocks ActiveX on a site.
                         std::thread assistant([&] {
                           void* site = ac->find_or_create_host_config("x.example", true);
                           ac->set_item_state(site, 1, 2);
                         });
                         // Joining here blocks the thread that runs the sheet. The plug-in's calls
                         // must therefore not wait for one of the sheet's windows, or neither
                         // thread would go on.
                         assistant.join();
                         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
                       }}});
  EXPECT_TRUE(ac->open_properties(nullptr));
  EXPECT_TRUE(steps.all_done());
  // Both changes survive: Cookies is blocked as chosen in the sheet, and x.example keeps its
  // blocked ActiveX. Copying the sheet's whole state back on OK would have lost the new site.
  EXPECT_EQ(ac->get_item_state(nullptr, 0), 2);
  EXPECT_EQ(hosts(), (std::vector<std::string>{"a.example", "b.example", "x.example"}));
  EXPECT_EQ(ac->get_item_state(ac->find_or_create_host_config("x.example", false), 1), 2);
  // OK commits by itself and in a single pass. The site added by the other thread is in the set
  // although that thread never called commit.
  EXPECT_EQ(host.rules.calls, (std::vector<std::string>{"clear 9", "*", "@mail", "a.example", "b.example", "x.example"}));
}

TEST_F(ContentguardSheet, TheSiteDialogShowsTheDefaultsAndCommitsOnOk) {
  // Only the third place, JavaScript, gets the 0 that blocks; the 7 fills the places of the other
  // five.
  const int block_scripts[6] = {7, 7, 0, 7, 7, 7};
  ac->set_legacy_states("*", block_scripts);
  ac->set_item_state(nullptr, 9, 2);
  void* site = ac->find_or_create_host_config("a.example", false);
  std::vector<std::string> texts, columns;
  bool popups_enabled = true;
  LRESULT hit = 0;
  std::vector<bool> legend;
  bool vertical_bar = false;
  std::vector<bool> selected_setting;
  dialog_steps steps({{"Edit Properties for A.EXAMPLE", [&](HWND dialog) {
                         HWND tree = GetDlgItem(dialog, 1002);
                         auto group = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
                         // Two steps along the top level lead from the first group to the third.
                         group = reinterpret_cast<HTREEITEM>(
                             SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(group)));
                         group = reinterpret_cast<HTREEITEM>(
                             SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(group)));
                         // Scripting: JavaScript, VBScript, Scripting ActiveX, Pop-up windows.
                         HTREEITEM item = reinterpret_cast<HTREEITEM>(
                             SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(group)));
                         SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
                         // Collects the labels of the choice buttons from 102 up to the first
                         // number with no window, so the test also notices a button too many.
                         for (int id = 102; GetDlgItem(dialog, id); ++id) texts.push_back(title_of(GetDlgItem(dialog, id)));
                         {
                           // JavaScript's own setting stays blue on the highlighted row.
                           SetFocus(tree);
                           RECT row{}, column{}, client{};
                           // The tree view expects the item's handle in the first bytes of the
                           // rectangle it fills. Copying the bytes avoids writing a handle through
                           // a pointer to another type.
                           std::memcpy(&row, &item, sizeof item);
                           SendMessageA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&row));
                           // The row gives the height and the header's second column gives the
                           // left and right edges; together they frame the "Setting" cell of the
                           // selected row.
                           SendMessageA(GetDlgItem(dialog, 101), HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&column));
                           GetClientRect(tree, &client);
                           // Cut at the tree's client edge, because the column can reach under the
                           // vertical bar, where the tree draws nothing.
                           const RECT setting{column.left, row.top, std::min(column.right, client.right), row.bottom};
                           hbtest::repaint(tree);
                           // Looks for two colours in the one cell: the highlight as background
                           // and blue for the text. A COLORREF keeps blue in its high byte, so
                           // 0x00FF0000 is blue and not red.
                           selected_setting = {hbtest::has_color(tree, setting, GetSysColor(COLOR_HIGHLIGHT)),
                                               hbtest::has_color(tree, setting, COLORREF{0x00FF0000})};
                         }
                         // Three steps from JavaScript, past VBScript and Scripting ActiveX, end
                         // at Pop-up windows.
                         for (int i = 0; i < 3; ++i)
                           item = reinterpret_cast<HTREEITEM>(
                               SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
                         SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
                         popups_enabled = IsWindowEnabled(GetDlgItem(dialog, 102));
                         // The header over the tree: its columns, and the tree lets the mouse through to it.
                         HWND header = GetDlgItem(dialog, 101);
                         for (int i = 0; i < static_cast<int>(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0)); ++i) {
                           char text[32] = {};
                           HDITEMA column{};
                           column.mask = HDI_TEXT | HDI_WIDTH;
                           column.pszText = text;
                           column.cchTextMax = sizeof text;
                           SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
                           columns.push_back(std::string(text) + " " + std::to_string(column.cxy));
                         }
                         RECT client{}, above{};
                         GetClientRect(tree, &client);
                         // Screen coordinates, as the hit test message below expects.
                         GetWindowRect(header, &above);
                         // The first column was sized once, before the rows brought their vertical bar.
                         const bool bar = (GetWindowLongPtrA(tree, GWL_STYLE) & WS_VSCROLL) != 0;
                         // The width the first column should have. The client area no longer
                         // includes the vertical bar, so its width is added back; then 83 is taken
                         // off, 80 for the "Setting" column and 3 left free at the edge.
                         columns.push_back(std::to_string(client.right + (bar ? GetSystemMetrics(SM_CXVSCROLL) : 0) - 83));
                         vertical_bar = bar;
                         // Sent to the tree with a point over the header. The transparent answer
                         // makes Windows pass the mouse on to the window underneath, without which
                         // the columns could not be dragged.
                         hit = SendMessageA(tree, WM_NCHITTEST, 0, MAKELPARAM(above.left + 5, above.top + 5));
                         // The legend's words, hidden behind the information box, keep their colours.
                         for (const auto& [id, colour] : {std::pair{1044, COLORREF{0x00FF0000}}, {1045, COLORREF{0x808080}}}) {
                           HWND word = GetDlgItem(dialog, id);
                           // A hidden window paints nothing, so each word is shown before its
                           // colour is looked for.
                           ShowWindow(word, SW_SHOW);
                           RECT area{};
                           GetClientRect(word, &area);
                           hbtest::repaint(word);
                           legend.push_back(hbtest::has_color(word, area, colour));
                         }
                         click(dialog, IDOK);
                       }}});
  // A copy goes in: the site's own states stay until OK.
  ac->set_item_state(site, 8, 3);
  EXPECT_TRUE(ac->open_site_dialog(nullptr, site));
  // The last choice names what the defaults amount to: "*" blocks JavaScript, so it reads
  // "(Block)" although the site's own state is 3.
  EXPECT_EQ(texts, (std::vector<std::string>{"Permit", "Block", "Use Global Settings (Block)"}));
  EXPECT_TRUE(popups_enabled);
  // Fatal on failure, because the checks below index the list.
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0], "Feature " + columns[2]);
  EXPECT_EQ(columns[1], "Setting 80");
  EXPECT_TRUE(vertical_bar);
  EXPECT_EQ(selected_setting, (std::vector<bool>{true, true}));
  EXPECT_EQ(hit, HTTRANSPARENT);
  EXPECT_EQ(legend, (std::vector<bool>{true, true}));
  // OK in the site dialog sends the whole set again, not just the edited site.
  EXPECT_EQ(host.rules.calls, (std::vector<std::string>{"clear 9", "*", "@mail", "a.example", "b.example"}));
}

TEST_F(ContentguardSheet, FindStepsThroughEveryMatchThenReportsNone) {
  // With these two the list reads a.example, abc.test, b.example, xab.org. A search for "AB" hits
  // the second and the fourth, once at the start of a name and once inside it.
  ac->find_or_create_host_config("abc.test", true);
  ac->find_or_create_host_config("xab.org", true);
  box_answers boxes({IDOK, IDOK});
  // Kept outside the steps because the find dialog's step looks at the list that the sheet's step
  // found.
  HWND list = nullptr;
  std::vector<std::string> seen;
  // Searching from -1 starts before the first row; a result of -1 means that no row is selected.
  const auto selected = [&] {
    const int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    return row < 0 ? std::string("none") : rows_of(list)[static_cast<size_t>(row)];
  };
  // Tells whether the find dialog lies over the selected row. Both rectangles have to be in screen
  // coordinates to be compared.
  const auto covers_selected_row = [&](HWND dialog) {
    const int row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    // The first field goes in as the request, the bounds of the whole row, and is overwritten with
    // the row's left edge.
    RECT hit{LVIR_BOUNDS, 0, 0, 0}, mine{}, both{};
    SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&hit));
    // Converts the rectangle's two corners from the list's coordinates to the screen's.
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&hit), 2);
    GetWindowRect(dialog, &mine);
    return IntersectRect(&both, &hit, &mine) != FALSE;
  };
  dialog_steps steps({
      {"Active Content Properties",
       [&](HWND sheet) {
         list = GetDlgItem(page_of(sheet), 1030);
         click(page_of(sheet), 1032);
       }},
      {"Find Site",
       [&](HWND dialog) {
         click(dialog, IDOK);  // empty: message 104
         SetDlgItemTextA(dialog, 1033, "AB");
         // Three presses for two hits. The first two select abc.test and xab.org and turn the
         // button into "Find Next"; the third finds nothing more, reports it and sets the button
         // back to "Find", while xab.org stays selected.
         for (int i = 0; i < 3; ++i) {
           // Over the list's rows, so that the hit lies under the dialog.
           RECT rows{};
           GetWindowRect(list, &rows);
           SetWindowPos(dialog, nullptr, rows.left, rows.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
           click(dialog, IDOK);
           seen.push_back(selected() + " " + title_of(GetDlgItem(dialog, IDOK)));
           // A hit moves the dialog off its row; "Host not found." leaves it.
           if (i < 2 && covers_selected_row(dialog)) seen.push_back("covered");
         }
         click(dialog, IDOK);  // over again from the first
         seen.push_back(selected() + " " + title_of(GetDlgItem(dialog, IDOK)));
         SetDlgItemTextA(dialog, 1033, "b.ex");  // a new text starts a new search
         click(dialog, IDOK);
         seen.push_back(selected() + " " + title_of(GetDlgItem(dialog, IDOK)));
         click(dialog, IDCANCEL);
       }},
      {"Active Content Properties", [](HWND sheet) { PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); }},
  });
  EXPECT_TRUE(ac->open_host_list(nullptr));
  EXPECT_TRUE(steps.all_done());
  // The fourth entry shows the search starting over at abc.test. The absence of "covered" shows
  // that the dialog moved out of the way both times.
  EXPECT_EQ(seen, (std::vector<std::string>{"abc.test Find Next", "xab.org Find Next", "xab.org Find",
                                            "abc.test Find Next", "b.example Find Next"}));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Active Content: Specify the string to search for.",
                                                   "Active Content: Host not found."}));
}

TEST_F(ContentguardSheet, TypingInTheAddDialogCompletesFromTheHostsSiteNames) {
  std::string completed;
  DWORD selection = 0;
  dialog_steps steps({
      {"Active Content Properties", [](HWND sheet) { click(page_of(sheet), 1011); }},
      {"Add Site", [](HWND) { HbInputText("SH"); }},
      {"Add Site",
       [&](HWND dialog) {
         HWND combo = GetDlgItem(dialog, 1035);
         completed = title_of(combo);
         // The message returns the start of the selection in the low word and its end in the high
         // word.
         selection = static_cast<DWORD>(SendMessageA(combo, CB_GETEDITSEL, 0, 0));
         click(dialog, IDCANCEL);
       }},
      {"Active Content Properties", [](HWND sheet) { PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0); }},
  });
  EXPECT_TRUE(ac->open_host_list(nullptr));
  EXPECT_TRUE(steps.all_done());
  // Typing "SH" gives the host's own spelling in small letters. The ten characters added after the
  // two typed ones are selected, from 2 to 12, so the next key typed replaces them.
  EXPECT_EQ(completed, "shop.example");
  EXPECT_EQ(LOWORD(selection), 2);
  EXPECT_EQ(HIWORD(selection), 12);
}

TEST_F(ContentguardSheet, TheSiteListSummarisesEachEntrysOwnStates) {
  void* site = ac->find_or_create_host_config("a.example", false);
  // State 2 of item 1 is summed up as "AX:No", and state 3 of item 8 as "JS:Yes". A site with no
  // state of its own, such as b.example, has an empty summary.
  ac->set_item_state(site, 1, 2);
  ac->set_item_state(site, 8, 3);
  std::vector<std::string> before, after;
  dialog_steps steps({
      {"Active Content Properties",
       [&](HWND sheet) {
         HWND list = GetDlgItem(page_of(sheet), 1030);
         before = rows_of(list, 1);
         // The click returns only once the site dialog it opens has closed, so the rows read on
         // the next line already show the edited site.
         click(page_of(sheet), 1031);  // the selected a.example
         after = rows_of(list, 1);
         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
       }},
      {"Edit Properties for A.EXAMPLE", [](HWND dialog) {
         click(dialog, 1011);  // every item back to the default
         click(dialog, IDOK);
       }},
  });
  EXPECT_TRUE(ac->open_host_list(nullptr));
  EXPECT_TRUE(steps.all_done());
  EXPECT_EQ(before, (std::vector<std::string>{"AX:No, JS:Yes", ""}));
  EXPECT_EQ(after, (std::vector<std::string>{"", ""}));
  // OK in the site dialog only changes the sheet's copy when it was opened from the sheet; the
  // plug-in still has the old state.
  EXPECT_EQ(ac->get_item_state(site, 1), 2);  // the sheet was cancelled
}

// The settings tree's parent hears its double clicks.
std::vector<std::pair<UINT, UINT_PTR>> g_tree_notes;
// The dialog's own procedure while noting_dialog stands in for it. A window procedure is a plain
// function and can't capture a test's variables, so this pointer and the notes are global.
WNDPROC g_dialog_proc = nullptr;
// Notes the double clicks of control 1002 and passes on every message, the noted ones included, so
// the dialog behaves as before.
LRESULT CALLBACK noting_dialog(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NOTIFY) {
    const auto* note = reinterpret_cast<const NMHDR*>(lparam);
    if (note->idFrom == 1002 && note->code == static_cast<UINT>(NM_DBLCLK)) g_tree_notes.push_back({note->code, note->idFrom});
  }
  return CallWindowProcA(g_dialog_proc, hwnd, message, wparam, lparam);
}

// Label of the tree's current item. The buffer starts empty, so the result is an empty string when
// nothing could be read.
std::string selected_text(HWND tree) {
  char text[64] = {};
  TVITEMA item{};
  item.mask = TVIF_TEXT;
  item.hItem = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return text;
}

// The tree item with a label, searched depth first (null: none).
HTREEITEM find_item(HWND tree, const std::string& label, HTREEITEM from = TVI_ROOT) {
  // One helper for all three relations: the first root item, the first child and the next sibling.
  const auto next = [tree](UINT relation, HTREEITEM of) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(of)));
  };
  for (HTREEITEM item = next(from == TVI_ROOT ? TVGN_ROOT : TVGN_CHILD, from); item; item = next(TVGN_NEXT, item)) {
    char text[64] = {};
    TVITEMA read{};
    read.mask = TVIF_TEXT;
    read.hItem = item;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    // An item is compared before its children are searched, so with equal labels the first one
    // from the top wins.
    if (label == text) return item;
    if (HTREEITEM found = find_item(tree, label, item)) return found;
  }
  return nullptr;
}

TEST_F(ContentguardSheet, TheSettingsTreeSelectsWithEitherButtonAndScrollsToItsLastColumn) {
  void* site = ac->find_or_create_host_config("a.example", false);
  std::vector<std::string> seen;
  SCROLLINFO before{}, after{};
  int header_moved = 0, scrolled = 0, width = 0, width_at_attach = 0;
  // The list is global and may hold notes from an earlier run of the test.
  g_tree_notes.clear();
  dialog_steps steps({{"Edit Properties for A.EXAMPLE", [&](HWND dialog) {
                         HWND tree = GetDlgItem(dialog, 1002);
                         HWND header = GetDlgItem(dialog, 101);
                         // Puts noting_dialog in front of the dialog's own procedure and keeps the
                         // old one, which it needs for passing messages on.
                         g_dialog_proc = reinterpret_cast<WNDPROC>(
                             SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&noting_dialog)));
                         auto group = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
                         auto cookies = reinterpret_cast<HTREEITEM>(
                             SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(group)));
                         auto activex = reinterpret_cast<HTREEITEM>(
                             SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(cookies)));
                         // Over each row's "Setting" cell, right of its label.
                         const auto setting_cell = [&](HTREEITEM item) {
                           RECT r{};
                           std::memcpy(&r, &item, sizeof item);
                           SendMessageA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r));
                           RECT client{};
                           GetClientRect(tree, &client);
                           // 20 pixels in from the right edge and halfway down the row, so the
                           // clicks prove that the whole row reacts and not just its label.
                           return POINT{client.right - 20, (r.top + r.bottom) / 2};
                         };
                         // A right click on ActiveX has to select it. The double click on Cookies
                         // then has to move the selection and also reach the dialog as a
                         // notification.
                         hbtest::click(tree, setting_cell(activex), VK_RBUTTON);
                         seen.push_back(selected_text(tree));
                         hbtest::double_click(tree, setting_cell(cookies));
                         seen.push_back(selected_text(tree));
                         // Put back before the dialog closes, so that the rest of its life runs
                         // through its own procedure.
                         SetWindowLongPtrA(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_dialog_proc));
                         // Widening the first column by dragging its divider widens the range.
                         before.cbSize = after.cbSize = sizeof before;
                         before.fMask = after.fMask = SIF_RANGE | SIF_PAGE;
                         GetScrollInfo(tree, SB_HORZ, &before);
                         RECT client{};
                         GetClientRect(tree, &client);
                         // The columns were sized before the rows brought their vertical bar.
                         width = client.right;
                         // The width before the rows brought their bar. It stays 0 if there is no
                         // vertical bar, so the range check at the end relies on there being one.
                         if (GetWindowLongPtrA(tree, GWL_STYLE) & WS_VSCROLL) width_at_attach = width + GetSystemMetrics(SM_CXVSCROLL);
                         RECT first{}, place{};
                         SendMessageA(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
                         GetWindowRect(header, &place);
                         const int middle = (first.top + first.bottom) / 2;
                         // Takes hold of the divider at the first column's right edge and pulls it
                         // 100 pixels to the right.
                         hbtest::drag(header, {first.right, middle}, {first.right + 100, middle});
                         GetScrollInfo(tree, SB_HORZ, &after);
                         SendMessageA(tree, WM_HSCROLL, SB_BOTTOM, 0);
                         // The position reached after scrolling as far right as possible. The
                         // header has to move left by the same distance, or its columns would no
                         // longer stand over the tree's cells.
                         scrolled = GetScrollPos(tree, SB_HORZ);
                         RECT moved{};
                         GetWindowRect(header, &moved);
                         header_moved = place.left - moved.left;
                         // Scrolled a little: the header's scrolled-off part shows nothing over the dialog.
                         SendMessageA(tree, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
                         EXPECT_TRUE(hbtest::matches_reference(dialog, "content_site_dialog_scrolled"));
                         click(dialog, IDCANCEL);
                       }}});
  EXPECT_FALSE(ac->open_site_dialog(nullptr, site));
  EXPECT_TRUE(steps.all_done());
  EXPECT_EQ(seen, (std::vector<std::string>{"ActiveX", "Cookies"}));
  EXPECT_EQ(g_tree_notes, (std::vector<std::pair<UINT, UINT_PTR>>{{static_cast<UINT>(NM_DBLCLK), 1002}}));
  // The range ends at the "Setting" column's right edge, 3 short of the
  // client's at attach, and so reaches under the vertical bar.
  EXPECT_EQ(before.nMax + 1, width_at_attach - 3);
  EXPECT_EQ(after.nMax, before.nMax + 100);
  // The furthest position leaves exactly one client width in view: the range's width less the
  // visible width.
  EXPECT_EQ(scrolled, after.nMax + 1 - width);
  EXPECT_EQ(header_moved, scrolled);
}

// Picking an item shows its choice buttons whole, each as the window is
// left after the pick, with no repaint of the test's own: on the web page,
// and in the site dialog, where the choice that uses the default takes two
// lines (the site permits cookies itself).
void pick_and_look(HWND window, HWND tree, const std::vector<std::pair<const char*, const char*>>& picks) {
  for (const auto& [label, picture] : picks) {
    RECT row{};
    HTREEITEM item = find_item(tree, label);
    // A fatal failure here leaves only this function. The calling step goes on and still closes
    // its window, so the test doesn't hang.
    ASSERT_NE(item, nullptr) << label;
    std::memcpy(&row, &item, sizeof item);
    // TRUE asks for the label's rectangle alone and not the whole row, so the click in its middle
    // lands on the text.
    SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row));
    hbtest::click(tree, POINT{(row.left + row.right) / 2, (row.top + row.bottom) / 2});
    // Lets the messages the click left behind be handled, painting included, before the picture is
    // taken.
    hbtest::pump();
    EXPECT_TRUE(hbtest::picture_matches_reference(hbtest::picture_of(window), picture)) << label;
  }
}

TEST_F(ContentguardSheet, PickingAnItemShowsItsChoiceButtonsWhole) {
  dialog_steps sheet_steps({{"Active Content Properties", [&](HWND sheet) {
                               pick_and_look(sheet, GetDlgItem(page_of(sheet), 1002),
                                             {{"Cookies", "content_web_page_cookies"},
                                              {"ActiveX", "content_web_page_activex"},
                                              {"Java Applets", "content_web_page_applets"}});
                               PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                             }}});
  EXPECT_TRUE(ac->open_properties(nullptr));
  EXPECT_TRUE(sheet_steps.all_done());
  void* site = ac->find_or_create_host_config("a.example", false);
  // With a state of its own the site doesn't use the default for Cookies, so the two-line choice
  // is shown without being the chosen one.
  ac->set_item_state(site, 0, 3);
  dialog_steps site_steps({{"Edit Properties for A.EXAMPLE", [&](HWND dialog) {
                              pick_and_look(dialog, GetDlgItem(dialog, 1002),
                                            {{"Cookies", "content_site_dialog_cookies"}});
                              click(dialog, IDCANCEL);
                            }}});
  EXPECT_FALSE(ac->open_site_dialog(nullptr, site));
  EXPECT_TRUE(site_steps.all_done());
}

// Pictures for a person: the web page, and the site dialog of the
// scripting example ("*" blocks both scripts, the site uses the defaults
// but permits Flash).
TEST_F(ContentguardSheet, ThePagesAndTheSiteDialogLook) {
  ac->set_item_state(nullptr, 8, 2);
  ac->set_item_state(nullptr, 9, 2);
  void* site = ac->find_or_create_host_config("a.example", false);
  ac->set_item_state(site, 4, 3);
  std::vector<std::string> pictures;
  // Collects the names of pictures that differ and goes on, so one run compares all four before
  // the test fails.
  const auto look = [&](HWND window, const char* name) {
    if (!hbtest::matches_reference(window, name)) pictures.push_back(name);
  };
  dialog_steps sheet_steps({{"Active Content Properties", [&](HWND sheet) {
                               look(sheet, "content_web_page");
                               // The web page is in front when the sheet is opened through
                               // open_properties, so only the second and third pages have to be
                               // selected.
                               SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
                               look(sheet, "content_mail_page");
                               SendMessageA(sheet, PSM_SETCURSEL, 2, 0);
                               look(sheet, "content_exclusions_page");
                               PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                             }}});
  EXPECT_TRUE(ac->open_properties(nullptr));
  EXPECT_TRUE(sheet_steps.all_done());
  dialog_steps site_steps({{"Edit Properties for A.EXAMPLE", [&](HWND dialog) {
                              look(dialog, "content_site_dialog");
                              click(dialog, IDCANCEL);
                            }}});
  // False because the dialog is cancelled; the look of the site dialog is all that matters here.
  EXPECT_FALSE(ac->open_site_dialog(nullptr, site));
  EXPECT_TRUE(site_steps.all_done());
  EXPECT_TRUE(pictures.empty()) << pictures.size();
}

}  // namespace
