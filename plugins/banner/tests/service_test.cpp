// bannerguard's service interface ads_int2 in process: both identifiers, the list entries it lets
// in, the switches, the reset with its image, the dialog slots behind the host's permission, and
// commit without a rule service.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>
#include <hb_testing.h>

#include "hb_test.h"
#include "interfaces/ads_int.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_services.h"
#include "interfaces/plugin_cfg_provider.h"
#include "dialog_answers.h"
#include "plugin_fw/storage/rule_storage_mem.h"
#include "std_plugin_module.h"
#include "string_list_ex.h"

namespace {

// Calls the ads_int2 facet directly and checks its answers, the keywords the plug-in then stores,
// and the dialogs and message boxes that appear. The dialogs are modal, so a callback plays the
// user while the call is still running, and the results are checked after it returns. Tests about
// permission, the user's identity or links attach a host; the others work without one. The host
// logs its queries and answers the permission question from a flag and other questions with 0, and
// the derived hosts take over one query each and pass the rest down to it.
struct permission_host : harbelt_core {
  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID&, const GUID&) override { return nullptr; }
  int32_t query(int code, const void*, uint32_t, void* output, uint32_t size) override {
    queries.push_back(code);
    if (output && size >= 4) {
      const uint32_t answer = code == host_query::may_change_settings ? (allowed ? 1 : 0) : 0;
      std::memcpy(output, &answer, 4);
    }
    return 1;
  }
  std::vector<int> queries;
  bool allowed = true;
};

// A host that hands out the process's token as the logged-on user's.
struct token_host : permission_host {
  // Takes over the token question alone, so the permission answers and the query log still work
  // for everything else.
  int32_t query(int code, const void* in, uint32_t in_size, void* output, uint32_t size) override {
    if (code != host_query::user_token) return permission_host::query(code, in, in_size, output, size);
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token);
    // The answer is 4 bytes wide. Windows handles have no more than 32 significant bits, so
    // narrowing keeps the value.
    const auto value = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(token));
    if (output && size >= 4) std::memcpy(output, &value, 4);
    return 1;
  }
};

class BannerguardService : public std_plugin_module {
 protected:
  BannerguardService() : std_plugin_module("bannerguard.hfp") {}
  void SetUp() override {
    // Must run first, because it provides the plugin pointer used on the next line.
    std_plugin_module::SetUp();
    ads = static_cast<ads_int2*>(plugin->query_interface(IID_ads_int2));
    // A fatal failure in SetUp keeps the test body from running, so no test uses a null facet.
    ASSERT_NE(ads, nullptr);
  }
  ads_int2* ads = nullptr;
};

TEST_F(BannerguardService, BothIdentifiersGiveTheSameFacet) {
  EXPECT_EQ(plugin->query_interface(IID_ads_int), static_cast<void*>(ads));
}

TEST_F(BannerguardService, ListEntriesOfTheFileFormsEnterAndOthersAreRefused) {
  const std::string longest(999, 'k'), too_long(1000, 'k');
  // The answer is the number of keywords after the call, so a refusal shows as an unchanged count.
  // "banner" entered twice counts twice, and 999 characters are the longest keyword that gets in.
  const struct {
    const char* keyword;
    int count;
  } keywords[] = {{"banner", 1}, {"banner", 2}, {"", 2}, {nullptr, 2},
                  {longest.c_str(), 3}, {too_long.c_str(), 3}, {"ad server", 4}};
  for (const auto& k : keywords)
    EXPECT_EQ(ads->add_keyword(k.keyword), k.count) << (k.keyword ? k.keyword : "null");
  // Width and height must each fit in 16 bits: 65535 enters, while 65536 and 70000 leave the count
  // at 3. Like keywords, equal sizes are kept twice.
  const struct {
    uint32_t width, height;
    int count;
  } sizes[] = {{468, 60, 1}, {468, 60, 2}, {65535, 65535, 3}, {65536, 1, 3}, {1, 70000, 3}};
  for (const auto& s : sizes) EXPECT_EQ(ads->add_size(s.width, s.height), s.count) << s.width;
  // Here the answer is 1 for added and 0 for not, rather than a count. Unlike the other two lists
  // this one refuses duplicates, and it compares them without regard to letter case. A blank or
  // tab inside, a leading "[" or ";", an empty text and null are refused as well.
  const struct {
    const char* server;
    int added;
  } servers[] = {{"Good.Example", 1}, {"GOOD.example", 0}, {"has blank", 0}, {"[odd", 0},
                 {";odd", 0},         {"tab\tbed", 0},     {"", 0},          {nullptr, 0},
                 {"other.example", 1}};
  for (const auto& s : servers)
    EXPECT_EQ(ads->add_trusted_server(s.server), s.added) << (s.server ? s.server : "null");
  // A lookup matches the entire name, ignoring case: neither a name below the listed one nor a
  // longer name that starts with it counts as listed.
  const struct {
    const char* server;
    bool listed;
  } lookups[] = {{"good.example", true},     {"GOOD.EXAMPLE", true}, {"sub.good.example", false},
                 {"good.example.org", false}, {nullptr, false}};
  for (const auto& l : lookups)
    EXPECT_EQ(ads->is_trusted_server(l.server), l.listed) << (l.server ? l.server : "null");
}

TEST_F(BannerguardService, SwitchesTakeAnyNonZeroAsOn) {
  // Pairs of member pointers put the three switches through the same steps. A setter answers with
  // the new state reduced to 0 or 1, so -7 gives 1.
  const struct {
    int (ads_int2::*set)(int);
    int (ads_int2::*get)();
  } switches[] = {{&ads_int2::set_string_block, &ads_int2::get_string_block},
                  {&ads_int2::set_size_block, &ads_int2::get_size_block},
                  {&ads_int2::set_ad_block, &ads_int2::get_ad_block}};
  for (const auto& s : switches) {
    EXPECT_EQ((ads->*s.get)(), 1);
    EXPECT_EQ((ads->*s.set)(0), 0);
    EXPECT_EQ((ads->*s.get)(), 0);
    EXPECT_EQ((ads->*s.set)(-7), 1);
    EXPECT_EQ((ads->*s.get)(), 1);
  }
}

TEST_F(BannerguardService, ResetEmptiesTheListsSetsTheSwitchesAndDeletesTheImageOnce) {
  ads->add_keyword("banner");
  ads->add_size(1, 2);
  ads->add_trusted_server("good.example");
  // Switched off so that the 1 read after the reset must come from the reset.
  ads->set_ad_block(0);
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, sizeof folder);
  const std::string image = std::string(folder) + "/transp.gif";
  // Makes sure the image is there beforehand, or its absence after the reset would prove nothing.
  ASSERT_NE(GetFileAttributesA(image.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ads->reset_to_defaults(), 1);
  EXPECT_EQ(GetFileAttributesA(image.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(ads->get_ad_block(), 1);
  // A count of 1 after adding one entry shows that the list had been emptied. For the server, 1
  // means it is no longer taken for a duplicate.
  EXPECT_EQ(ads->add_keyword("x"), 1);
  EXPECT_EQ(ads->add_size(3, 4), 1);
  EXPECT_EQ(ads->add_trusted_server("good.example"), 1);
  // The lists have entries again, yet the answer is 0: it tells whether the image was deleted, and
  // the first reset has already removed it.
  EXPECT_EQ(ads->reset_to_defaults(), 0);
}

TEST_F(BannerguardService, DialogsAskTheHostFirstAndARefusalShowsNothing) {
  permission_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  dialog_answers person;
  // Runs the refusal first and the permitted round second, with all three dialogs in each.
  for (bool allowed : {false, true}) {
    host.allowed = allowed;
    for (int (ads_int2::*open)(HWND) : {&ads_int2::open_dialog, &ads_int2::open_sizes_dialog,
                                        &ads_int2::open_trusted_sites_dialog}) {
      host.queries.clear();
      // A refusal and a dialog closed without OK both answer 0, so the titles collected below are
      // what tells them apart.
      EXPECT_EQ((ads->*open)(nullptr), 0);
      EXPECT_EQ(host.queries, std::vector<int>{host_query::may_change_settings});
    }
  }
  // Six calls were made and three titles were collected, those of the permitted round.
  EXPECT_EQ(person.titles,
            (std::vector<std::string>{"Ads Properties", "Ads Properties", "Trusted Sites"}));
  send(plugin_command::detach);
}

// The keywords as the plug-in stores them.
std::vector<std::string> stored_keywords(harbelt_plugin* plugin) {
  rule_storage_mem storage;
  plugin->command(plugin_command_set, plugin_command::store_settings, &storage, 2);
  rule_storage::section ads = nullptr;
  storage.open_section("Ads", nullptr, &ads, storage_flag::read, nullptr);
  // The list loads the values stored under its own name, so this must be the name the plug-in
  // uses.
  string_list_ex list("AdBannerHtmlStrings");
  list.load(&storage, ads);
  std::vector<std::string> out;
  for (auto* n = list.first; n; n = n->next) out.emplace_back(n->data);
  return out;
}

// Gives the page shown at this moment, so it has to be called again after another page is
// selected.
HWND page_of(HWND sheet) {
  return reinterpret_cast<HWND>(SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Sends the dialog the notification that a pressed button would send and returns once it is
// handled. The button's enabled state plays no part, so a test that cares about it asks
// IsWindowEnabled itself.
void click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

TEST_F(BannerguardService, CancellingTheSheetAfterEditsChangesNothing) {
  ads->add_keyword("banner");
  // Both start with the opposite of the expected value, so the test fails if the callback doesn't
  // run.
  bool add_enabled = true, remove_enabled = false;
  dialog_answers person([&](HWND sheet, const std::string&) {
    HWND page = page_of(sheet);
    // The same keyword in other letter case is listed already.
    SetDlgItemTextA(page, 1047, "BANNER");
    // "BANNER" in the edit matches the listed "banner", so adding is disabled while removing stays
    // possible.
    add_enabled = IsWindowEnabled(GetDlgItem(page, 1030));
    remove_enabled = IsWindowEnabled(GetDlgItem(page, 1013));
    SetDlgItemTextA(page, 1047, "other");
    // A new keyword and a click on 1002 are made on the page; after the sheet closes without OK,
    // the stored keywords and the keyword switch must be as before.
    click(page, 1030);
    click(page, 1002);
    return false;
  });
  EXPECT_EQ(ads->open_dialog(nullptr), 0);
  EXPECT_FALSE(add_enabled);
  EXPECT_TRUE(remove_enabled);
  EXPECT_EQ(stored_keywords(plugin), std::vector<std::string>{"banner"});
  EXPECT_EQ(ads->get_string_block(), 1);
}

// The sizes page shows the selected size in its edits, and 100 x 100 when nothing is selected:
// an empty list, or once the last size is removed.
TEST_F(BannerguardService, TheSizesPageProposesOneHundredByOneHundredWithoutASelection) {
  ads->reset_to_defaults();
  ads->set_size_block(1);
  // The width is in control 1012 and the height in 1011, the reverse of what the order of the
  // numbers suggests.
  auto edits = [](HWND page) {
    char width[16] = {}, height[16] = {};
    GetDlgItemTextA(page, 1012, width, sizeof width);
    GetDlgItemTextA(page, 1011, height, sizeof height);
    return std::string(width) + " x " + height;
  };
  std::vector<std::string> shown;
  dialog_answers person([&](HWND sheet, const std::string&) {
    HWND page = page_of(sheet);
    shown.push_back(edits(page));
    // Removing is enabled only while a size is selected. The first sheet has an empty list and
    // adds one text to shown; the second adds "468 x 60" and, after the removal, "100 x 100".
    if (IsWindowEnabled(GetDlgItem(page, 1018))) {
      click(page, 1018);
      shown.push_back(edits(page));
    }
    return false;
  });
  EXPECT_EQ(ads->open_sizes_dialog(nullptr), 0);
  // Added between the two sheets, so the second one opens with this size selected.
  ads->add_size(468, 60);
  EXPECT_EQ(ads->open_sizes_dialog(nullptr), 0);
  EXPECT_EQ(shown, (std::vector<std::string>{"100 x 100", "468 x 60", "100 x 100"}));
}

TEST_F(BannerguardService, OkKeepsWhatEnteredTheLiveListsMeanwhile) {
  ads->add_keyword("banner");
  dialog_answers person([&](HWND sheet, const std::string&) {
    HWND page = page_of(sheet);
    SetDlgItemTextA(page, 1047, "fresh");
    click(page, 1030);
    // A link dropped on the trash can while the sheet is open.
    ads->add_keyword("meanwhile");
    // Posted rather than sent, so the sheet handles the button after this callback has returned
    // instead of closing in the middle of it.
    PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
    return true;
  });
  EXPECT_EQ(ads->open_dialog(nullptr), 1);
  // OK merges instead of overwriting: "fresh" from the sheet and "meanwhile" from the live list
  // both survive, with the live addition at the end.
  EXPECT_EQ(stored_keywords(plugin), (std::vector<std::string>{"banner", "fresh", "meanwhile"}));
}

TEST_F(BannerguardService, DefaultTakesOnlyItsPageListAndNothingBeforeOk) {
  // Gives the configuration a switch that is off and the keyword "stored", while the reset and
  // "live" below leave the plug-in with other values. That makes it visible what the Default
  // button takes from the configuration.
  ads->set_string_block(0);
  ads->add_keyword("stored");
  rule_storage_mem configuration;
  ASSERT_EQ(send(plugin_command::store_settings, &configuration, 2), 1);
  // The cast to rule_storage* comes first because the provider takes an untyped pointer: whoever
  // casts it back to rule_storage* must get the address of that base.
  static_cast<harbelt_plugin_cfg_provider*>(plugin->query_interface(IID_harbelt_plugin_cfg_provider))
      ->set_config(static_cast<rule_storage*>(&configuration));
  ads->reset_to_defaults();
  ads->add_keyword("live");
  std::vector<std::string> during;
  dialog_answers person([&](HWND window, const std::string& title) {
    // Anything other than the sheet is the question that Default asks, and it is answered with
    // Yes.
    if (title != "Ads Properties") {
      PostMessageA(window, WM_COMMAND, IDYES, 0);
      return true;
    }
    click(page_of(window), 1014);
    // Read after the Yes but before OK, when the plug-in must still hold "live".
    during = stored_keywords(plugin);
    PostMessageA(window, PSM_PRESSBUTTON, PSBTN_OK, 0);
    return true;
  });
  EXPECT_EQ(ads->open_dialog(nullptr), 1);
  EXPECT_EQ(person.titles, (std::vector<std::string>{"Ads Properties", "Harbelt Firewall"}));
  EXPECT_EQ(during, std::vector<std::string>{"live"});
  EXPECT_EQ(stored_keywords(plugin), std::vector<std::string>{"stored"});
  // The configuration holds 0 for this switch, so the 1 shows that Default took the list and left
  // the switch alone.
  EXPECT_EQ(ads->get_string_block(), 1);
}

// Export and import on the fourth page through the file dialogs, as the logged-on user whose
// identity is given back after each.
TEST_F(BannerguardService, ListFilesAreWrittenAndMergedAsTheUser) {
  // This host can hand out a user token, which is what the impersonation checked below depends on.
  token_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  ads->add_keyword("banner");
  ads->add_size(468, 60);
  const std::string folder = hbtest::make_temp_dir("lists");
  const std::string exported = folder + "/out.ad", imported = folder + "/in.ad";
  // One keyword is listed already and one is new, and there is one new size, so merging gives two
  // keywords and two sizes.
  ASSERT_TRUE(hbtest::write_file(imported, "[AdsWords]\nbanner\nnew\n[AdsSizes]\n1x2\n"));
  std::string file;
  std::vector<bool> impersonating;
  // Runs for every window that opens, so it is entered again for the file dialogs and boxes while
  // the sheet's own pass is still inside click. The title decides which window it is dealing with.
  dialog_answers person([&](HWND window, const std::string& title) {
    if (title == "Save As" || title == "Open") {
      // Noted while the file dialog is open, so it shows under whose identity the user picks the
      // file.
      impersonating.push_back(HbThreadImpersonates() != FALSE);
      SetDlgItemTextA(window, HB_FILEDLG_NAME, file.c_str());
      PostMessageA(window, WM_COMMAND, IDOK, 0);
      return true;
    }
    if (title == "Harbelt Firewall") {
      // Answers Yes where the box has such a button and OK where it doesn't.
      PostMessageA(window, WM_COMMAND, GetDlgItem(window, IDYES) ? IDYES : IDOK, 0);
      return true;
    }
    SendMessageA(window, PSM_SETCURSEL, 3, 0);
    HWND page = page_of(window);
    // Has to be set before the click, because the file dialog opens and reads it before click
    // returns.
    file = exported;
    // On this page 1013 starts the export and 1012 the import; the control numbers mean something
    // else on other pages.
    click(page, 1013);
    file = imported;
    click(page, 1012);
    PostMessageA(window, PSM_PRESSBUTTON, PSBTN_OK, 0);
    return true;
  });
  EXPECT_EQ(ads->open_dialog(nullptr), 1);
  send(plugin_command::detach);
  // Each section has its heading and one entry per line, all with CRLF, and an empty line
  // separates the two.
  EXPECT_EQ(hbtest::read_file(exported), "[AdsWords]\r\nbanner\r\n\r\n[AdsSizes]\r\n468x60\r\n");
  EXPECT_EQ(stored_keywords(plugin), (std::vector<std::string>{"banner", "new"}));
  EXPECT_EQ(impersonating, (std::vector<bool>{true, true}));
  // After both dialogs the thread must be back under its own identity.
  EXPECT_FALSE(HbThreadImpersonates());
  // The third size, after 468x60 and the imported 1x2.
  EXPECT_EQ(ads->add_size(3, 4), 3);
}

// A write that fails shows the user that write's own error.
TEST_F(BannerguardService, AFailedExportShowsTheWritesOwnError) {
  ads->add_keyword("banner");
  // A list file every write to which fails: the device behind it is full.
  const std::string full = hbtest::make_temp_dir("full") + "/full.ad";
  // The device behind the link can be opened, but each write to it fails for lack of space. The
  // error therefore arises in the write and not in opening the file.
  std::filesystem::create_symlink("/dev/full", full);
  // Other tests may have raised boxes as well, so the check compares with this count instead of
  // with zero.
  const int boxes_before = HbMessageBoxCount();
  // A box is recognised by its Yes button before the title is looked at, so a question titled like
  // the dialog that asked it still gets an answer.
  dialog_answers person([&](HWND window, const std::string& title) {
    // The boxes: replacing the file that is there, then the error.
    if (GetDlgItem(window, IDYES) || (title != "Save As" && title != "Ads Properties")) {
      PostMessageA(window, WM_COMMAND, GetDlgItem(window, IDYES) ? IDYES : IDOK, 0);
      return true;
    }
    if (title == "Save As") {
      SetDlgItemTextA(window, HB_FILEDLG_NAME, full.c_str());
      PostMessageA(window, WM_COMMAND, IDOK, 0);
      return true;
    }
    SendMessageA(window, PSM_SETCURSEL, 3, 0);
    click(page_of(window), 1013);
    PostMessageA(window, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
    return true;
  });
  ads->open_dialog(nullptr);
  char disk_full[200] = {};
  // Fetches the system's own text for a full disk, so the comparison doesn't depend on the wording
  // or language.
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_DISK_FULL, 0, disk_full,
                 sizeof disk_full, nullptr);
  ASSERT_GT(HbMessageBoxCount(), boxes_before);
  HB_MSGBOX_RECORD box{};
  // Looks at the last box raised, so the error has to come after the question about replacing the
  // file.
  ASSERT_TRUE(HbMessageBoxGet(HbMessageBoxCount() - 1, &box));
  EXPECT_STREQ(box.text, disk_full);
  // The mask leaves just the icon bits, so the box's buttons don't matter.
  EXPECT_EQ(box.type & MB_ICONMASK, static_cast<UINT>(MB_ICONERROR));
}

TEST_F(BannerguardService, AKeywordListReplacesTheWorkingKeywords) {
  ads->add_keyword("banner");
  const std::string list = hbtest::make_temp_dir("ctl") + "/adblock.ctl";
  // The three lines cover the reader's rules: 150 characters are cut to 99, a line starting with
  // "+" is left out, and "short" comes in whole without its CRLF.
  ASSERT_TRUE(hbtest::write_file(list, std::string(150, 'c') + "\r\n+skip\r\nshort\r\n"));
  // The hook: the frame and its controls are subclassed, so no context menu opens from them and
  // the frame answers help itself.
  static int popups = 0;
  // A lambda passed as a plain function pointer can't capture, which is why popups is static. It
  // counts the call and answers 0, as if no item was chosen.
  HbSetTrackPopupMenuHandler([](HMENU, UINT, int, int, HWND, LPVOID) -> UINT { return ++popups, 0; },
                             nullptr);
  LRESULT help = 0;
  bool frame_subclassed = false, name_subclassed = false;
  // A window whose procedure differs from the one registered for its class has been subclassed.
  auto subclassed = [](HWND w) {
    return GetWindowLongPtrA(w, GWLP_WNDPROC) != static_cast<LONG_PTR>(GetClassLongPtrA(w, GCLP_WNDPROC));
  };
  dialog_answers person([&](HWND window, const std::string& title) {
    if (title == "Open") {
      HWND name = GetDlgItem(window, HB_FILEDLG_NAME);
      frame_subclassed = subclassed(window);
      name_subclassed = subclassed(name);
      // Tries both ways to a context menu: the message itself, and the release of the right
      // button, from which default handling makes that message.
      SendMessageA(name, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(name), MAKELPARAM(5, 5));
      SendMessageA(name, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
      HELPINFO info{};
      info.cbSize = sizeof info;
      // The frame's answer is kept and must be TRUE, which says that it dealt with the request.
      help = SendMessageA(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      SetDlgItemTextA(window, HB_FILEDLG_NAME, list.c_str());
      PostMessageA(window, WM_COMMAND, IDOK, 0);
      return true;
    }
    HWND page = page_of(window);
    // 8003 is a static control that acts as a link, so the notification carries STN_CLICKED.
    SendMessageA(page, WM_COMMAND, MAKEWPARAM(8003, STN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(page, 8003)));
    PostMessageA(window, PSM_PRESSBUTTON, PSBTN_OK, 0);
    return true;
  });
  EXPECT_EQ(ads->open_dialog(nullptr), 1);
  // Takes the handler out again so that it doesn't stay in force for later tests.
  HbSetTrackPopupMenuHandler(nullptr, nullptr);
  // "banner" is gone: this list takes the place of the keywords, unlike the import on the fourth
  // page, which merges.
  EXPECT_EQ(stored_keywords(plugin), (std::vector<std::string>{std::string(99, 'c'), "short"}));
  EXPECT_EQ(popups, 0);
  EXPECT_EQ(help, TRUE);
  EXPECT_TRUE(frame_subclassed);
  EXPECT_TRUE(name_subclassed);
}

// A host that keeps the addresses it is asked to open.
struct link_host : permission_host {
  int32_t query(int code, const void* in, uint32_t in_size, void* output, uint32_t size) override {
    // Anything but a complete link request goes to the base host, which still logs it and answers
    // the permission question.
    if (code != host_query::open_help_link || !in || in_size < sizeof(host_query_input))
      return permission_host::query(code, in, in_size, output, size);
    // The input holds the address of the text as a number. The text is copied, so the record
    // doesn't depend on that memory after the call.
    opened.emplace_back(reinterpret_cast<const char*>(static_cast<const host_query_input*>(in)->first));
    return 1;
  }
  std::vector<std::string> opened;
};

// The download link: the address kept in "hb_links.ini" beside the program; only web addresses
// reach the host.
TEST_F(BannerguardService, TheDownloadLinkOpensOnlyWebAddresses) {
  link_host host;
  ASSERT_EQ(send(plugin_command::attach, static_cast<harbelt_core*>(&host)), 1);
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string links = program;
  // Cuts after the last slash and keeps it. Without a slash, npos + 1 wraps to 0 and the bare file
  // name is left.
  links = links.substr(0, links.find_last_of('/') + 1) + "hb_links.ini";
  // A file left from before would give the first round an address that it must not have.
  DeleteFileA(links.c_str());
  // Three rounds: no stored address, one with a scheme that isn't for the web, and one with its
  // scheme in capitals. Two opens are expected, the first with an https address that the test
  // didn't store and the last with the stored text unchanged.
  for (const char* stored : {"", "javascript:alert(1)", "HTTPS://lists.example/ads"}) {
    if (*stored) WritePrivateProfileStringA("HttpLinks", "AdsImportList", stored, links.c_str());
    dialog_answers person([&](HWND sheet, const std::string&) {
      SendMessageA(sheet, PSM_SETCURSEL, 3, 0);
      click(page_of(sheet), 8016);
      return false;
    });
    ads->open_dialog(nullptr);
  }
  char kept[256] = {};
  // Read before the file is deleted, to show that the plug-in left the stored address as it was.
  GetPrivateProfileStringA("HttpLinks", "AdsImportList", "", kept, sizeof kept, links.c_str());
  DeleteFileA(links.c_str());
  ASSERT_EQ(host.opened.size(), 2u);
  EXPECT_EQ(host.opened[0].rfind("https://", 0), 0u) << host.opened[0];
  EXPECT_EQ(host.opened[1], "HTTPS://lists.example/ads");
  EXPECT_STREQ(kept, "HTTPS://lists.example/ads");
  send(plugin_command::detach);
}

TEST_F(BannerguardService, TrustedSitesDropTheHttpPrefix) {
  dialog_answers person([&](HWND dialog, const std::string&) {
    // The prefix is dropped on entry, so the list holds the bare site name. The lookup ignores
    // case, but it doesn't strip a prefix from the name it is asked about.
    SetDlgItemTextA(dialog, 1047, "http://Site.example");
    click(dialog, 1030);
    // This is a plain dialog and not a property sheet, so OK goes to it as a command instead of
    // PSM_PRESSBUTTON.
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return true;
  });
  EXPECT_EQ(ads->open_trusted_sites_dialog(nullptr), 1);
  EXPECT_EQ(person.titles, std::vector<std::string>{"Trusted Sites"});
  EXPECT_TRUE(ads->is_trusted_server("site.example"));
  EXPECT_FALSE(ads->is_trusted_server("http://Site.example"));
}

TEST_F(BannerguardService, CommitWithoutTheRuleServiceStoresAndAnswersZero) {
  EXPECT_EQ(ads->commit(), 0);
}

}  // namespace
