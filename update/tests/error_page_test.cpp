// The error page: the run's critical errors as list items, its picture, Back
// emptying the error list, and the support form link, which opens web
// addresses only.
#include <string>
#include <vector>

#include "hb_pictures.h"
#include "update/wizard/draw_string_list.h"
#include "update/wizard/error_page.h"
#include "update/wizard/wizard_ids.h"
#include "wizard_page_fixture.h"

namespace {

using pagetest::step;
using pagetest::WizardPage;

// LB_GETTEXT takes no buffer size, so an item has to stay below 600 characters, its terminator
// included.
std::vector<std::string> items_of(HWND page) {
  HWND box = GetDlgItem(page, 1012);
  std::vector<std::string> items;
  const int count = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[600] = {};
    SendMessageA(box, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

std::string text_of(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

// Compares whole texts, so a critical entry must be given with its leading "!".
bool has_entry(const std::string& text) {
  for (const error_entry& e : error_entries())
    if (e.text == text) return true;
  return false;
}

// The bool beside each error text is its critical flag; items is the whole expected list box,
// which starts with an empty item even when there are no errors.
struct listing_case {
  const char* label;
  std::vector<std::pair<std::string, bool>> errors;
  std::vector<std::string> items;
};

TEST_F(WizardPage, ErrorPageListsTheCriticalEntriesALineAnItem) {
  const listing_case cases[] = {
      {"an empty error list", {}, {""}},
      {"plain entries are left out, further lines indented",
       {{"plain step", false}, {"!first error\nsecond line\r\nthird", true}, {"!another", true}},
       {"", "!first error", "  second line", "  third", "!another"}},
  };
  for (const listing_case& c : cases) {
    clear_errors();
    // The text goes in as it stands, so the cases write the "!" themselves, where report_critical
    // would add it. "!first error\nsecond line\r\nthird" becomes three items: both kinds of line
    // end split it, and the lines after the first get two spaces.
    for (const auto& [text, critical] : c.errors) add_error(text.c_str(), critical);
    run({new CErrorPage}, 0, {[&](HWND sheet, HWND page) {
          EXPECT_EQ(items_of(page), c.items) << c.label;
          EXPECT_EQ(text_of(GetDlgItem(page, 1004)),
                    "Some errors occurred during the installation process");
          EXPECT_TRUE(IsWindowVisible(sheet)) << "the page shows the wizard";
          EXPECT_FALSE(IsWindowEnabled(GetDlgItem(sheet, IDD_PROPSHEET_BACK)))
              << "no history: Finish only";
          // This entry is in the error list by now, yet the items compared above do not show it.
          EXPECT_TRUE(has_entry("Critical error(s) happened during installation"));
        }});
  }
}

TEST_F(WizardPage, ErrorPagePicture) {
  report_critical("Please report this problem via this #online form# to the company");
  report_critical("Can't open ^update2.qus^ (2)\nThe download folder may be full");
  run({new CErrorPage}, 0,
      {[&](HWND sheet, HWND) { EXPECT_TRUE(hbtest::matches_reference(sheet, "error_page")); }});
}

TEST_F(WizardPage, ErrorPageBackEmptiesTheErrorList) {
  report_critical("broken");
  // The pushed page is what enables Back; with an empty history the button is disabled, as the
  // listing test checks.
  history_push(IDD_PAGE_CUSTOM);
  run({new CPageBase(IDD_PAGE_CUSTOM), new CErrorPage}, 1,
      {[&](HWND sheet, HWND) {
         EXPECT_TRUE(IsWindowEnabled(GetDlgItem(sheet, IDD_PROPSHEET_BACK)));
         SendMessageA(GetDlgItem(sheet, IDD_PROPSHEET_BACK), BM_CLICK, 0, 0);
       },
       [&](HWND sheet, HWND page) {
         EXPECT_EQ(GetDlgCtrlID(page), 0);
         EXPECT_NE(GetDlgItem(page, 1001), nullptr) << "back on the page the history named";
         // Going back drops the critical error, so has_critical_error no longer reports the
         // failure, and it uses up the single history entry.
         EXPECT_TRUE(error_entries().empty());
         EXPECT_FALSE(has_critical_error());
         EXPECT_TRUE(history_empty());
       }});
  EXPECT_NE(std::string(HbDebugOutput()).find("[clear_error_list] CErrorPage::OnWizardBack"),
            std::string::npos);
}

// The link's screen point in the first item that has one.
POINT link_point(HWND page) {
  HWND box = GetDlgItem(page, 1012);
  const int count = static_cast<int>(SendMessageA(box, LB_GETCOUNT, 0, 0));
  // Item 0 is the empty first line, so the search starts at 1.
  for (int i = 1; i < count; ++i) {
    // The item data is read as a pointer to the item's draw_string_list, which gives the link's
    // place; an item with no such data or no link is passed over.
    auto* text = reinterpret_cast<draw_string_list*>(SendMessageA(box, LB_GETITEMDATA, i, 0));
    const string_run* link = text ? text->first_link() : nullptr;
    if (!link) continue;
    RECT ir{};
    SendMessageA(box, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&ir));
    // The link's rectangle counts from the item's corner, so both offsets are added. With an item
    // at (0, 20) and a link at (100, 2) the point is (106, 25) in the list box, which
    // ClientToScreen then turns into screen coordinates.
    POINT pt{ir.left + 3 + link->rect.left + 3, ir.top + link->rect.top + 3};
    ClientToScreen(box, &pt);
    return pt;
  }
  // ADD_FAILURE does not stop the test; the caller goes on with the point (0, 0).
  ADD_FAILURE() << "no link in the list";
  return {};
}

class SupportForm : public WizardPage {
 protected:
  void SetUp() override {
    WizardPage::SetUp();
    // The event has to exist under its name before a click can start the recorder. It is
    // manual-reset, so once signalled it stays so until the test waits for it.
    recorded = CreateEventA(nullptr, TRUE, FALSE, "opener_recorded");
    HbSetDesktopOpener((hbtest::test_dir() + "/update_opener_recorder").c_str());
    // An address left by an earlier test must not pass for this one's.
    DeleteFileA(log_path().c_str());
    report_critical("Please report this problem via this #online form# to the company");
  }
  void TearDown() override {
    HbSetDesktopOpener(nullptr);
    CloseHandle(recorded);
    WizardPage::TearDown();
  }
  static std::string log_path() { return hbtest::root_dir() + "/opener.log"; }
  // Clicks the link (or beside it) and lets the click be handled.
  step click_link(int dx = 0) {
    // The point is worked out when the step runs, because the list box does not exist before that;
    // dx is captured by value since the step outlives this call.
    return [dx](HWND, HWND page) {
      POINT pt = link_point(page);
      HbInputClick(VK_LBUTTON, pt.x + dx, pt.y);
    };
  }
  HANDLE recorded = nullptr;
};

TEST_F(SupportForm, TheLinkOpensTheDefaultFormAndWritesItBack) {
  run({new CErrorPage}, 0, {click_link(), [&](HWND, HWND) {}});
  // The opener works outside the wizard's run, so the log is read only after the event is
  // signalled, with 30 seconds as the limit.
  ASSERT_EQ(WaitForSingleObject(recorded, 30000), WAIT_OBJECT_0);
  EXPECT_EQ(hbtest::read_file(log_path()), std::string(kDefaultSupportForm) + "\n");
  // The default form was used because the test set none, and it now stands in the settings file.
  EXPECT_EQ(ini("Pages", "SupportForm"), kDefaultSupportForm);
}

TEST_F(SupportForm, OnlyWebAddressesAreOpened) {
  WritePrivateProfileStringA("Pages", "SupportForm", "file:///etc/passwd", ini_path.c_str());
  // The first click lands 40 pixels left of the link, the second on it with the file address set.
  // The address is changed while the page stays open, so the last click passes only if the setting
  // is read again at each click.
  run({new CErrorPage}, 0,
      {click_link(-40), click_link(),
       [&](HWND, HWND) {
         EXPECT_TRUE(has_entry("[-] SupportForm \"file:///etc/passwd\" not opened (31)"));
         WritePrivateProfileStringA("Pages", "SupportForm", "https://help.example/form?a=1&b=2",
                                    ini_path.c_str());
       },
       click_link(), [&](HWND, HWND) {}});
  ASSERT_EQ(WaitForSingleObject(recorded, 30000), WAIT_OBJECT_0);
  // The query holds an "&", which has to reach the opener as part of a single address.
  EXPECT_EQ(hbtest::read_file(log_path()), "https://help.example/form?a=1&b=2\n")
      << "the file address never reached it";
}

}  // namespace
