// Property sheets: pages from resources and memory, the callback's order,
// pages created on first show, the notifications of OK, Apply, Cancel and
// page switches, refusals, Apply following the pages' changes, EndDialog
// from a page and the keys that turn the pages; a two-page sheet's picture.
#include <hb_pictures.h>

#include "sheet_test_util.h"

using namespace sheettest;

namespace {

using strings = std::vector<std::string>;

// Runs real property sheets by script and compares what their pages heard. Each page record points
// at a page_rules member here, which sets the page's answers, and the page writes each
// notification to the shared events() log. run_sheet performs the steps while the sheet's modal
// loop runs, so window state must be read inside a step and kept in locals for checks afterwards.
// A result of -2 means that the sheet was still open when the steps ran out.
struct SheetTest : ::testing::Test {
  page_rules general{"general"}, ports{"ports"}, memory{"memory"};
  std::vector<WORD> bytes = memory_template();
  std::vector<PROPSHEETPAGEA> pages;

  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    // The log is a static that outlives the fixture, so entries of an earlier test would otherwise
    // show up in this one.
    events().clear();
    pages = {resource_page(IDD_PAGE_GENERAL, &general), resource_page(IDD_PAGE_PORTS, &ports)};
  }
  // Call this before sheet_header, which stores the vector's data pointer and size: push_back can
  // move the records and changes the count. The record points into bytes, so that vector must stay
  // unchanged while a sheet uses it. A null title leaves the tab to take the template's own
  // caption, "Memory".
  void add_memory_page(const char* title) {
    PROPSHEETPAGEA p = resource_page(0, &memory);
    p.dwFlags = PSP_DLGINDIRECT | (title ? PSP_USETITLE : 0);
    p.pResource = reinterpret_cast<LPCDLGTEMPLATEA>(bytes.data());
    p.pszTitle = title;
    pages.push_back(p);
  }
};

std::vector<std::string> tab_titles(HWND sheet) {
  HWND tab = PropSheet_GetTabControl(sheet);
  std::vector<std::string> out;
  for (int i = 0; i < TabCtrl_GetItemCount(tab); ++i) {
    char text[64] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    (void)TabCtrl_GetItem(tab, i, &item);
    out.push_back(text);
  }
  return out;
}

TEST_F(SheetTest, PagesFromResourcesAndMemoryAreTabsNamedByCaptionOrTitle) {
  add_memory_page("Custom");
  PROPSHEETHEADERA h = sheet_header(pages);
  h.pszCaption = MAKEINTRESOURCEA(IDS_SHEET_CAPTION);
  strings titles;
  std::string caption, cls;
  run_sheet(h, {[&](HWND sheet) {
              titles = tab_titles(sheet);
              caption = text_of(sheet);
              char name[32] = {};
              GetClassNameA(sheet, name, sizeof name);
              cls = name;
              EXPECT_EQ(HbActiveModalDialog(), sheet);
            }});
  EXPECT_EQ(titles, (strings{"General", "Ports", "Custom"}));
  EXPECT_EQ(caption, "Guard Properties");
  EXPECT_EQ(cls, "#32770");
}

TEST_F(SheetTest, ButtonsFollowTheHeaderFlags) {
  struct row {
    DWORD flags;
    std::vector<int> present, absent;
  };
  const row rows[] = {
      {0, {IDOK, IDCANCEL, IDD_PROPSHEET_APPLY}, {IDHELP, IDD_PROPSHEET_NEXT}},
      {PSH_NOAPPLYNOW, {IDOK, IDCANCEL}, {IDD_PROPSHEET_APPLY, IDHELP}},
      {PSH_HASHELP, {IDOK, IDCANCEL, IDD_PROPSHEET_APPLY, IDHELP}, {}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.flags);
    PROPSHEETHEADERA h = sheet_header(pages, r.flags);
    run_sheet(h, {[&](HWND sheet) {
                for (int id : r.present) EXPECT_TRUE(GetDlgItem(sheet, id)) << id;
                for (int id : r.absent) EXPECT_FALSE(GetDlgItem(sheet, id)) << id;
                // The row with PSH_NOAPPLYNOW has no Apply button to test. Where the button exists
                // it starts disabled, because no page has reported a change yet.
                if (HWND apply = GetDlgItem(sheet, IDD_PROPSHEET_APPLY)) {
                  EXPECT_FALSE(IsWindowEnabled(apply));
                }
                // The page sits inside the tab control, and the sheet holds it.
                RECT page{}, tab{}, client{};
                GetWindowRect(current_page(sheet), &page);
                GetWindowRect(PropSheet_GetTabControl(sheet), &tab);
                EXPECT_TRUE(page.left > tab.left && page.top > tab.top && page.right < tab.right &&
                            page.bottom < tab.bottom);
                GetClientRect(sheet, &client);
                EXPECT_GT(client.bottom, tab.bottom - tab.top);
              }});
  }
}

// The callback hears PSCB_PRECREATE with the template before the window
// exists and PSCB_INITIALIZED with the sheet before any page is created.
std::vector<std::string>* callback_log;
// The optional words record which arguments arrived, so the expected strings also prove that no
// window exists at PSCB_PRECREATE and that the OK button does at PSCB_INITIALIZED. callback_log
// must be set before the sheet runs.
int CALLBACK sheet_callback(HWND hwnd, UINT msg, LPARAM lp) {
  if (msg == PSCB_PRECREATE) {
    callback_log->push_back(std::string("precreate") + (hwnd ? " window" : "") + (lp ? " template" : ""));
    // The template may be changed: no context help button.
    reinterpret_cast<DLGTEMPLATE*>(lp)->style &= ~static_cast<DWORD>(DS_CONTEXTHELP);
  }
  if (msg == PSCB_INITIALIZED)
    callback_log->push_back(std::string("initialized") + (IsWindow(hwnd) && GetDlgItem(hwnd, IDOK) ? " sheet" : ""));
  return 0;
}

TEST_F(SheetTest, CallbackOrderAndPagesCreatedOnFirstShowWithTheirRecord) {
  // Callback and pages write to the same log, which is what lets one comparison prove their order.
  callback_log = &events();
  PROPSHEETHEADERA h = sheet_header(pages, PSH_USECALLBACK);
  h.pfnCallback = sheet_callback;
  LONG ex_style = -1;
  HWND first = nullptr;
  run_sheet(h, {[&](HWND sheet) {
                  ex_style = GetWindowLongA(sheet, GWL_EXSTYLE);
                  first = current_page(sheet);
                  EXPECT_EQ(events(), (strings{"precreate template", "initialized sheet", "general init",
                                               "general setactive"}));
                  (void)PropSheet_SetCurSel(sheet, nullptr, 1);
                },
                [&](HWND sheet) {
                  EXPECT_EQ(text_of(current_page(sheet)), "Ports");
                  EXPECT_FALSE(IsWindowVisible(first));
                  (void)PropSheet_SetCurSel(sheet, nullptr, 0);  // made once, shown again
                  EXPECT_EQ(current_page(sheet), first);
                }});
  EXPECT_FALSE(ex_style & WS_EX_CONTEXTHELP);
  // Going back to the first page adds a setactive but no second init, since its window was only
  // hidden.
  EXPECT_EQ(events(), (strings{"precreate template", "initialized sheet", "general init", "general setactive",
                               "general killactive", "ports init", "ports setactive", "ports killactive",
                               "general setactive"}));
}

// Each case: what a person does, the notifications in order and the answer.
struct sequence_case {
  const char* name;
  std::function<void(SheetTest&)> rules;
  std::vector<step> steps;
  strings expected;
  // 1 for OK, 0 for Cancel, 7 from the page's Stop button, -2 when the script had to close the
  // sheet.
  INT_PTR result;
};

TEST_F(SheetTest, NotificationSequences) {
  const auto ok = [](HWND s) { click_button(s, IDOK); };
  const auto cancel = [](HWND s) { click_button(s, IDCANCEL); };
  const auto second_tab = [](HWND s) { click_tab(s, 1); };
  const auto no_rules = [](SheetTest&) {};
  // Apply and reset go to the pages already created, in page order; a page never shown hears
  // neither, so Esc on the first page logs only general reset. A refused killactive stops both the
  // tab click and the OK after it, which is why that case logs it twice and no apply. When ports
  // refuses setactive, general is made active again.
  const sequence_case cases[] = {
      {"ok", no_rules, {ok}, {"general killactive", "general apply"}, 1},
      {"switch then ok", no_rules, {second_tab, ok},
       {"general killactive", "ports init", "ports setactive", "ports killactive", "general apply", "ports apply"}, 1},
      {"cancel", no_rules, {second_tab, cancel},
       {"general killactive", "ports init", "ports setactive", "general reset", "ports reset"}, 0},
      {"enter is ok", no_rules, {[](HWND) { key(VK_RETURN); }}, {"general killactive", "general apply"}, 1},
      {"esc is cancel", no_rules, {[](HWND) { key(VK_ESCAPE); }}, {"general reset"}, 0},
      {"killactive keeps the page", [](SheetTest& t) { t.general.kill_active = TRUE; }, {second_tab, ok},
       {"general killactive", "general killactive"}, -2},
      {"setactive refuses", [](SheetTest& t) { t.ports.set_active = -1; }, {second_tab},
       {"general killactive", "ports init", "ports setactive", "general setactive"}, -2},
      {"page ends the sheet", no_rules, {[](HWND s) { HbInputClickWindow(GetDlgItem(current_page(s), IDC_PAGE_STOP), VK_LBUTTON); }},
       {}, 7},
  };
  for (const sequence_case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigning in place clears the answers of the case before, while the address in the page's
    // lParam stays valid.
    general = {"general"};
    ports = {"ports"};
    c.rules(*this);
    std::vector<step> steps = c.steps;
    // The first step drops the init and setactive logged while the sheet opened, so expected holds
    // only what the case's own steps cause.
    steps.insert(steps.begin(), [](HWND) { events().clear(); });
    PROPSHEETHEADERA h = sheet_header(pages);
    EXPECT_EQ(run_sheet(h, steps), c.result);
    EXPECT_EQ(events(), c.expected);
  }
}

// A failing apply: PSNRET_INVALID makes the failing page current even when
// it was hidden; PSNRET_INVALID_NOCHANGEPAGE keeps the page that was current.
TEST_F(SheetTest, FailedApplyLeavesTheSheetOpenOnTheRightPage) {
  struct row {
    LRESULT general_answer;
    const char* current_after;
  };
  const row rows[] = {{PSNRET_INVALID, "General"}, {PSNRET_INVALID_NOCHANGEPAGE, "Ports"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.general_answer);
    general = {"general"};
    general.apply = r.general_answer;
    std::string current;
    bool general_visible = false;
    PROPSHEETHEADERA h = sheet_header(pages);
    INT_PTR result = run_sheet(h, {[](HWND s) { click_tab(s, 1); },
                                   [](HWND s) {
                                     events().clear();
                                     click_button(s, IDOK);
                                   },
                                   [&](HWND s) {
                                     current = text_of(current_page(s));
                                     general_visible = IsWindowVisible(HbFindWindow(nullptr, "General")) != FALSE;
                                   }});
    EXPECT_EQ(result, -2);  // still open after OK
    EXPECT_EQ(current, r.current_after);
    // general is asked first and its refusal ends the round, so ports never hears apply.
    EXPECT_EQ(events(), (strings{"ports killactive", "general apply"}));
  }
}

TEST_F(SheetTest, ApplyFollowsChangesAndAppliesWithoutClosing) {
  // after_changed, after_both_unchanged and after_apply start at the value their checks reject, so
  // a step that never ran fails the test.
  bool after_changed = false, after_one_unchanged = true, after_both_unchanged = true, after_apply = true;
  PROPSHEETHEADERA h = sheet_header(pages);
  INT_PTR result = run_sheet(
      h, {[](HWND s) { click_tab(s, 1); },
          [&](HWND s) {
            HWND apply = GetDlgItem(s, IDD_PROPSHEET_APPLY);
            // Both page windows must exist to be reported as changed, which is why the step before
            // opened the second tab.
            HWND general = HbFindWindow(nullptr, "General"), ports_page = current_page(s);
            (void)PropSheet_Changed(s, general);
            (void)PropSheet_Changed(s, ports_page);
            after_changed = IsWindowEnabled(apply);
            // Changes are tracked per page: with general withdrawn, ports alone keeps Apply
            // enabled.
            PropSheet_UnChanged(s, general);
            after_one_unchanged = IsWindowEnabled(apply);
            PropSheet_UnChanged(s, ports_page);
            after_both_unchanged = IsWindowEnabled(apply);
            (void)PropSheet_Changed(s, general);
            events().clear();
            click_button(s, IDD_PROPSHEET_APPLY);
          },
          [&](HWND s) { after_apply = IsWindowEnabled(GetDlgItem(s, IDD_PROPSHEET_APPLY)); }});
  EXPECT_TRUE(after_changed);
  EXPECT_TRUE(after_one_unchanged);
  EXPECT_FALSE(after_both_unchanged);
  EXPECT_FALSE(after_apply);
  // Only general was marked as changed, yet both created pages hear apply.
  EXPECT_EQ(events(), (strings{"ports killactive", "general apply", "ports apply"}));
  EXPECT_EQ(result, -2);
}

TEST_F(SheetTest, KeysTurnThePages) {
  // Three pages are needed to tell the directions apart: from page 0 of two, forward and backward
  // both reach page 1. With three, backward wraps to page 2, the memory page.
  add_memory_page(nullptr);
  struct row {
    UINT vkey;
    unsigned modifiers;
    const char* page;
  };
  const row rows[] = {
      {VK_TAB, hbtest::with_ctrl, "Ports"},
      {VK_TAB, hbtest::with_ctrl | hbtest::with_shift, "Memory"},
      {VK_NEXT, hbtest::with_ctrl, "Ports"},
      {VK_PRIOR, hbtest::with_ctrl, "Memory"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.vkey);
    std::string page;
    PROPSHEETHEADERA h = sheet_header(pages);
    run_sheet(h, {[&](HWND) { key(r.vkey, r.modifiers); }, [&](HWND s) { page = text_of(current_page(s)); }});
    EXPECT_EQ(page, r.page);
  }
}

TEST_F(SheetTest, TabMovesThroughSheetAndPage) {
  std::vector<int> ids;
  PROPSHEETHEADERA h = sheet_header(pages);
  std::vector<step> steps;
  // Each Tab takes two steps, so that the loop moves the focus before it is read. Apply is
  // disabled here and is passed over between Cancel and the tabs.
  for (int i = 0; i < 5; ++i) {
    steps.push_back([&](HWND) { key(VK_TAB); });
    steps.push_back([&](HWND) { ids.push_back(GetDlgCtrlID(GetFocus())); });
  }
  run_sheet(h, steps);
  // From the name: the check box, the Stop button, OK, Cancel, the tabs.
  EXPECT_EQ(ids, (std::vector<int>{IDC_PAGE_ENABLED, IDC_PAGE_STOP, IDOK, IDCANCEL, IDD_PROPSHEET_TAB}));
}

// Shift+F1 in a sheet sends it SC_CONTEXTHELP; the next click asks the
// page's control under the mouse.
TEST_F(SheetTest, ContextHelpAsksThePagesControl) {
  PROPSHEETHEADERA h = sheet_header(pages);
  run_sheet(h, {[](HWND s) {
                  events().clear();
                  SendMessageA(s, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
                  // The click must land on the check box, since the id in the logged help text is
                  // that of the control hit.
                  POINT p = hbtest::screen_point(GetDlgItem(current_page(s), IDC_PAGE_ENABLED), POINT{4, 4});
                  HbInputClick(VK_LBUTTON, p.x, p.y);
                },
                [](HWND) { EXPECT_EQ(events(), (strings{"general help " + std::to_string(IDC_PAGE_ENABLED)})); }});
}

TEST_F(SheetTest, ATwoPageSheetLooksAsItsReference) {
  PROPSHEETHEADERA h = sheet_header(pages, PSH_HASHELP);
  run_sheet(h, {[](HWND s) { EXPECT_TRUE(hbtest::matches_reference(s, "two_page_sheet")); }});
}

TEST_F(SheetTest, ABadHeaderIsRefused) {
  PROPSHEETHEADERA h = sheet_header(pages);
  h.nPages = 0;
  EXPECT_EQ(PropertySheetA(&h), -1);
  h = sheet_header(pages);
  // h already points at this array, so the change reaches it. The bad template belongs to the
  // second page, which is not the first shown, so the refusal must come before the sheet opens
  // rather than at the first switch.
  pages[1].pszTemplate = MAKEINTRESOURCEA(999);
  EXPECT_EQ(PropertySheetA(&h), -1);
  EXPECT_EQ(PropertySheetA(nullptr), -1);
}

}  // namespace
