// "DNS Cache Properties" driven as a person would: the records marked in
// the records dialog stay until the sheet is confirmed, marked rows stay
// hidden on reopening, the sort column is kept, the General page holds the
// limits to their ranges, the exclusion dialog refuses what cannot be a
// line, and a picture of the General page.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dns_test_module.h"
#include "hb_dialog_steps.h"
#include "hb_pictures.h"

namespace {

using dnstest::count_of;
using dnstest::host_calls;
using hbtest::click;
using hbtest::dialog_steps;
using hbtest::page_of;

// Opens the properties sheet through the module's own command and works it with steps prepared
// beforehand, which are matched to the windows by title and in order. The steps must exist before
// properties() is called, as they are what closes the sheet. They gather what they see in vectors
// that outlive the dialogs, and the comparisons follow once the sheet has closed. Lasting effects
// are read from outside: the journal of host calls, the log file and the .ini file. Where a test
// runs with both Cancel and OK, Cancel comes first, so that the OK run starts from unchanged data.
std::vector<std::string> rows_of(HWND list) {
  std::vector<std::string> rows;
  const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string row;
    for (int column = 0; column < 2; ++column) {
      char text[128] = {};
      // A fresh item for each column, as the list is told through it which column to read and
      // where to put the text. Texts are cut at 127 characters.
      LVITEMA item{};
      item.iSubItem = column;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      row += (column ? " | " : "") + std::string(text);
    }
    rows.push_back(row);
  }
  return rows;
}

// A text as the host's journal writes data: hexadecimal bytes, its NUL
// included.
std::string hex(const std::string& text) {
  std::string out;
  // Two digits and the NUL that snprintf adds. "A" becomes "4100", the last two digits being the
  // text's own NUL.
  char byte[3];
  // Taken as unsigned char, so that a byte above 0x7F is not widened to a negative number before
  // it is printed.
  for (unsigned char c : text + std::string(1, '\0')) {
    std::snprintf(byte, sizeof byte, "%02x", c);
    out += byte;
  }
  return out;
}

int selected(HWND list) {
  // Starting from -1 makes the search include row 0. The answer is -1 too when no row is selected.
  return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void select(HWND list, int index) {
  LVITEMA item{};
  // The mask names the two bits to change and leaves the row's other states alone.
  item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  SendMessageA(list, LVM_SETSELECTIONMARK, 0, index);
}

std::string text_of(HWND dialog, int id) {
  char text[128] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Sends the dialog the notice that the list view would send after a click on a column header, so
// no mouse position has to be worked out.
void click_header(HWND dialog, int column) {
  NMLISTVIEW note{};
  note.hdr.hwndFrom = GetDlgItem(dialog, 1000);
  note.hdr.idFrom = 1000;
  note.hdr.code = LVN_COLUMNCLICK;
  note.iItem = -1;
  note.iSubItem = column;
  SendMessageA(dialog, WM_NOTIFY, 1000, reinterpret_cast<LPARAM>(&note));
}

class DnsstoreSheet : public dnstest::module_fixture {
 protected:
  // Three records: two names, one address with two names.
  void fill() {
    // Addresses are held with the first octet in the low byte: 0x0101A8C0 is C0 A8 01 01 in
    // memory, which is 192.168.1.1.
    records.push_back(dnstest::make_record(11, "b.example", {0x0101A8C0}));
    records.push_back(dnstest::make_record(12, "a.example", {0x0201A8C0, 0x08080808}));
    records.push_back(dnstest::make_record(13, "3.0.0.10.in-addr.arpa", {}, 0x0300000A, {"x.example", "y.example"}));
    // Reported after the last push_back, so the vector can no longer move a record once it has
    // been handed over. A failed ASSERT here leaves fill() but not the test that called it.
    for (auto& r : records) ASSERT_EQ(add(r), 1);
  }
  int properties() {
    HWND parent = nullptr;
    // Passes the address of a null window handle, so the sheet opens without an owner.
    return send(plugin_command::open_properties, &parent);
  }
  std::vector<dnstest::new_record> records;
};

TEST_F(DnsstoreSheet, MarkedRecordsGoOnlyWhenTheSheetIsConfirmed) {
  host_services host(hbtest::make_temp_dir("config"));
  start(&host);
  fill();
  ASSERT_TRUE(std::filesystem::exists(folder + "dns.log") == false);
  // Shared by both rounds. The whole sequence is compared once at the end, which also checks the
  // order of the dialogs.
  std::vector<std::string> seen;
  // Had OK come first, one record would already be gone and the Cancel round could not show that a
  // marked record survives.
  for (int button : {PSBTN_CANCEL, PSBTN_OK}) {
    dialog_steps steps({
        {"DNS Cache Properties",
         [&](HWND sheet) {
           // Page index 1 holds the buttons for the records dialog (1004) and the exclusion dialog
           // (1003).
           SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
           click(page_of(sheet), 1004);
           click(page_of(sheet), 1004);  // the marked row stays hidden
           // Posted and not sent, so that this step returns before the sheet starts to close.
           PostMessageA(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
         }},
        {"Edit",
         [&](HWND dialog) {
           HWND list = GetDlgItem(dialog, 1000);
           for (const auto& row : rows_of(list)) seen.push_back(row);
           seen.push_back(text_of(dialog, 7000));
           // Row 2 is the last of three. Once it is removed no row follows it, so the selection
           // should fall on row 1, which is the "1" in the expected list.
           select(list, 2);
           click(dialog, 7004);  // the last row goes: its predecessor is selected
           seen.push_back(std::to_string(selected(list)));
           // OK in this dialog only keeps the mark for as long as the sheet is open. The button of
           // the sheet then decides whether the record goes.
           click(dialog, IDOK);
         }},
        {"Edit",
         [&](HWND dialog) {
           for (const auto& row : rows_of(GetDlgItem(dialog, 1000))) seen.push_back(row);
           seen.push_back(text_of(dialog, 7000));
           click(dialog, IDCANCEL);
         }},
    });
    // Counted before the sheet opens, because the journal also holds the calls of earlier steps
    // and rounds. What matters is the growth.
    const size_t removals = count_of(host_calls(), "send_record 4 2 ");
    EXPECT_EQ(properties(), 1);
    EXPECT_TRUE(steps.all_done());
    if (button == PSBTN_CANCEL) {
      EXPECT_EQ(count_of(host_calls(), "send_record 4 2 "), removals);
      EXPECT_FALSE(std::filesystem::exists(folder + "dns.log"));
    } else {
      // The marked address record goes by its reversed address.
      EXPECT_EQ(count_of(host_calls(), "send_record 4 2 "), removals + 1);
      // The journal writes data as hexadecimal bytes, so the name has to be turned into that form
      // before it can be found.
      EXPECT_NE(host_calls().find(hex("3.0.0.10.IN-ADDR.ARPA")), std::string::npos);
      EXPECT_TRUE(std::filesystem::exists(folder + "dns.log"));
    }
  }
  // Sorted by the DNS column; the address record shows its names.
  const std::vector<std::string> once = {"a.example | 192.168.1.2, 8.8.8.8", "b.example | 192.168.1.1",
                                         "x.example);y.example | 10.0.0.3", "Total DNS Records: 3", "1",
                                         "a.example | 192.168.1.2, 8.8.8.8", "b.example | 192.168.1.1",
                                         "Total DNS Records: 2"};
  // The second round must see what the first saw, three rows at the start included. That proves
  // the Cancel dropped the mark.
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(seen, twice);
}

TEST_F(DnsstoreSheet, AddressRecordsShowTheirNamesAndTheIpSortIsKept) {
  host_services host(hbtest::make_temp_dir("config"));
  start(&host);
  fill();
  std::vector<std::string> seen;
  dialog_steps steps({
      {"DNS Cache Properties",
       [&](HWND sheet) {
         SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
         click(page_of(sheet), 1004);
         click(page_of(sheet), 1004);
         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
       }},
      {"Edit",
       [&](HWND dialog) {
         click_header(dialog, 1);
         for (const auto& row : rows_of(GetDlgItem(dialog, 1000))) seen.push_back(row);
         // Marks the whole list. The total drops to 0 and the button goes off, as nothing is left
         // to remove.
         click(dialog, 1014);
         seen.push_back(text_of(dialog, 7000));
         seen.push_back(IsWindowEnabled(GetDlgItem(dialog, 1014)) ? "remove all on" : "remove all off");
         click(dialog, IDCANCEL);
       }},
      {"Edit",
       [&](HWND dialog) {
         seen.push_back(rows_of(GetDlgItem(dialog, 1000)).front());
         click(dialog, IDCANCEL);
       }},
  });
  EXPECT_EQ(properties(), 1);
  EXPECT_TRUE(steps.all_done());
  EXPECT_EQ(seen, (std::vector<std::string>{"x.example);y.example | 10.0.0.3", "b.example | 192.168.1.1",
                                            "a.example | 192.168.1.2, 8.8.8.8", "Total DNS Records: 0",
                                            "remove all off", "x.example);y.example | 10.0.0.3"}));
  // The sheet was closed with Cancel too, yet the sort column reaches the .ini file: it does not
  // wait for the sheet to be confirmed.
  ASSERT_EQ(send(plugin_command::store_ini_settings, ini.data()), 1);
  EXPECT_EQ(ini_value("DNS", "SortColumn"), "1");
}

TEST_F(DnsstoreSheet, TheGeneralPageHoldsTheLimitsToTheirRanges) {
  host_services host(hbtest::make_temp_dir("config"));
  start(&host);
  // Typed text ends up within the range: numbers that are too large stop at the upper limit, and
  // text without a number gives 0. Here 4294967295 becomes 100000, unlike in the .ini file, where
  // it ends at 0. Blanks around a number do no harm.
  const struct {
    const char* typed_count;
    const char* typed_days;
    const char* count;
    const char* days;
  } cases[] = {{"250", "30", "250", "30"},
               {"4294967295", "101", "100000", "100"},
               {"many", "", "0", "0"},
               {" 12 ", "7", "12", "7"}};
  // Starting the module may already have pushed settings, so the check at the end is on the
  // growth: one push for each of the four rows.
  const size_t pushes = count_of(host_calls(), "engine_service send_record 4 12 13 ");
  for (const auto& c : cases) {
    std::vector<bool> enabled;
    dialog_steps steps({{"DNS Cache Properties", [&](HWND sheet) {
                           HWND page = page_of(sheet);
                           // The first click turns the switch off, and its edit 1076 must go grey
                           // while 1067 stays usable. The second click puts the switch back before
                           // the values are typed.
                           click(page, 1072);  // expiry off: its edit follows
                           enabled = {IsWindowEnabled(GetDlgItem(page, 1076)) != 0,
                                      IsWindowEnabled(GetDlgItem(page, 1067)) != 0};
                           click(page, 1072);
                           SetDlgItemTextA(page, 1067, c.typed_count);
                           SetDlgItemTextA(page, 1076, c.typed_days);
                           PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
                         }}});
    EXPECT_EQ(properties(), 1);
    EXPECT_TRUE(steps.all_done());
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    // Has the module write its settings to the .ini file, so the result is read from the settings
    // in force and not from the edits of a closed page.
    ASSERT_EQ(send(plugin_command::store_ini_settings, ini.data()), 1);
    EXPECT_EQ(ini_value("DNS", "MaxRecordsCount"), c.count) << c.typed_count;
    EXPECT_EQ(ini_value("DNS", "ExpireDays"), c.days) << c.typed_days;
  }
  // Every OK pushed the settings and stored them in the host's
  // configuration.
  EXPECT_EQ(count_of(host_calls(), "engine_service send_record 4 12 13 "), pushes + 4);
}

TEST_F(DnsstoreSheet, TheExclusionDialogTakesOnlySitesThatCanBeLines) {
  host_services host(hbtest::make_temp_dir("config"));
  start(&host);
  std::vector<std::string> listed;
  // This is the button of the exclusion dialog. The sheet itself is confirmed in both rounds, so
  // the dialog's own Cancel must be enough to drop the sites.
  for (int button : {IDCANCEL, IDOK}) {
    dialog_steps steps({
        {"DNS Cache Properties",
         [&](HWND sheet) {
           SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
           click(page_of(sheet), 1003);
           PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
         }},
        {"Exclusion List",
         [&](HWND dialog) {
           // The second holds a blank and the third starts with a bracket, so two of the four are
           // taken. The count of 2 is the same in both rounds, as the cancelled sites do not come
           // back.
           for (const char* site : {"good.example", "bad site", "[section", "other.example"}) {
             SetDlgItemTextA(dialog, 1047, site);
             click(dialog, 1030);
           }
           const int count = static_cast<int>(SendDlgItemMessageA(dialog, 1031, LB_GETCOUNT, 0, 0));
           listed.push_back(std::to_string(count));
           click(dialog, button);
         }},
    });
    EXPECT_EQ(properties(), 1);
    EXPECT_TRUE(steps.all_done());
    ASSERT_EQ(send(plugin_command::store_ini_settings, ini.data()), 1);
    std::vector<char> block(4096, '\0');
    GetPrivateProfileSectionA("DnsExclusion", block.data(), static_cast<DWORD>(block.size()),
                              (folder + "host.ini").c_str());
    // The cancelled round finds no line in the section. That is why the expected list has its two
    // counts next to each other, with the sites after the second.
    for (const char* line = block.data(); *line; line += std::strlen(line) + 1) listed.emplace_back(line);
  }
  EXPECT_EQ(listed, (std::vector<std::string>{"2", "2", "good.example", "other.example"}));
}

// Run inside a copy of this program named "vul.exe" (the test below): the
// "Miscellaneous" page shows only the exclusion group, at the records
// group's place.
TEST_F(DnsstoreSheet, UnderVulTheMiscPageShowsOnlyTheExclusionGroup) {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  // Under another program name the page has a different layout, so the test passes over itself
  // there. The test after this one starts the copy in which it does run.
  if (!std::strstr(program, "vul.exe")) GTEST_SKIP() << "runs in the program named vul.exe";
  load();
  std::vector<std::string> seen;
  dialog_steps steps({{"DNS Cache Properties", [&](HWND sheet) {
                         SendMessageA(sheet, PSM_SETCURSEL, 1, 0);
                         HWND page = page_of(sheet);
                         // The first five controls must be hidden and the last five shown. The
                         // order matters, since the expected list is compared by position.
                         for (int id : {65001, 65002, 65006, 1004, 8005, 65003, 65004, 65007, 1003, 8004})
                           seen.push_back(IsWindowVisible(GetDlgItem(page, id)) ? "shown" : "hidden");
                         RECT group{}, button{};
                         GetWindowRect(GetDlgItem(page, 65003), &group);
                         GetWindowRect(GetDlgItem(page, 1003), &button);
                         // Turns screen positions into positions on the page. A RECT is taken as
                         // two points, hence the 2.
                         MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&group), 2);
                         MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&button), 2);
                         // The template's places in its dialog units: the records
                         // group's top, and the button's place within its group.
                         RECT records_top{0, 7, 0, 7}, places{0, 55, 0, 70};
                         // Dialog units depend on the font, so the template's numbers are turned
                         // into pixels on the page itself instead of being written here as pixels.
                         MapDialogRect(page, &records_top);
                         MapDialogRect(page, &places);
                         // Two differences that should both be 0: the group's top against the
                         // place at 7 units, and the button's distance from its group's top
                         // against 70 - 55 = 15 units. The second shows that the button moved
                         // along with the group.
                         seen.push_back(std::to_string(group.top - records_top.top) + " " +
                                        std::to_string(button.top - group.top - (places.bottom - places.top)));
                         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                       }}});
  EXPECT_EQ(properties(), 1);
  EXPECT_TRUE(steps.all_done());
  EXPECT_EQ(seen, (std::vector<std::string>{"hidden", "hidden", "hidden", "hidden", "hidden", "shown", "shown",
                                            "shown", "shown", "shown",
                                            "0 0"}));
}

TEST(DnsstoreSheetUnderVul, TheProgramNamedVulRunsThePageTest) {
  char program[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, program, sizeof program);
  // Keeps the copy from starting a further copy of itself if it is run without the filter.
  if (std::strstr(program, "vul.exe")) GTEST_SKIP() << "this is the copy";
  const std::filesystem::path copy = std::filesystem::path(program).parent_path() / "vul.exe";
  // Clears a copy left by an earlier run, since creating the link fails if the name is taken.
  std::filesystem::remove(copy);
  // A hard link gives the same file a second name without copying it. It has to be on the same
  // volume, which the shared folder ensures.
  std::filesystem::create_hard_link(program, copy);
  const hbtest::program_result run = hbtest::run_program(
      {copy.string(), "--gtest_filter=DnsstoreSheet.UnderVulTheMiscPageShowsOnlyTheExclusionGroup"},
      hbtest::this_environment());
  std::filesystem::remove(copy);
  EXPECT_EQ(run.code, 0) << run.output;
  // An exit code of 0 is not enough, as a skipped test also gives 0 and so does a filter that
  // matches nothing. The output must report one passed test and no skipped one.
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("SKIPPED"), std::string::npos) << run.output;
}

TEST_F(DnsstoreSheet, PictureOfTheGeneralPage) {
  load();
  bool matched = false;
  dialog_steps steps({{"DNS Cache Properties", [&](HWND sheet) {
                         HWND page = page_of(sheet);
                         // Has the page drawn anew just before the comparison, so that the picture
                         // does not depend on what has been painted so far.
                         hbtest::repaint(page);
                         // The result is kept and checked after the sheet has closed, so a picture
                         // that differs still lets the step go on to press Cancel.
                         matched = hbtest::matches_reference(page, "dns_general_page");
                         PostMessageA(sheet, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
                       }}});
  EXPECT_EQ(properties(), 1);
  EXPECT_TRUE(steps.all_done());
  EXPECT_TRUE(matched);
}

}  // namespace
