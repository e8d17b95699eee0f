// Wizards: no tabs, the Back, Next, Finish and Cancel row with the flags the
// pages set, a walk by Next, Back and Finish with refusals and a jump by
// template id; a wizard page's picture.
#include <hb_pictures.h>

#include "sheet_test_util.h"

using namespace sheettest;

namespace {

using strings = std::vector<std::string>;

struct WizardTest : ::testing::Test {
  page_rules welcome{"welcome"}, options{"options"}, extra{"extra"}, done{"done"};
  std::vector<PROPSHEETPAGEA> pages;

  void SetUp() override {
    HbTestReset(HB_RESET_INPUT);
    events().clear();
    welcome = {"welcome"};
    options = {"options"};
    extra = {"extra"};
    done = {"done"};
    welcome.wizard_buttons = PSWIZB_NEXT;
    options.wizard_buttons = extra.wizard_buttons = PSWIZB_BACK | PSWIZB_NEXT;
    done.wizard_buttons = PSWIZB_BACK | PSWIZB_FINISH;
    pages = {resource_page(IDD_WIZ_WELCOME, &welcome), resource_page(IDD_WIZ_OPTIONS, &options),
             resource_page(IDD_WIZ_EXTRA, &extra), resource_page(IDD_WIZ_DONE, &done)};
  }
  INT_PTR run(std::vector<step> steps, DWORD flags = 0) {
    PROPSHEETHEADERA h = sheet_header(pages, PSH_WIZARD | flags);
    return run_sheet(h, std::move(steps));
  }
};

const step next = [](HWND s) { click_button(s, IDD_PROPSHEET_NEXT); };
const step back = [](HWND s) { click_button(s, IDD_PROPSHEET_BACK); };
const step finish = [](HWND s) { click_button(s, IDD_PROPSHEET_FINISH); };

TEST_F(WizardTest, AWalkByNextBackAndFinish) {
  INT_PTR result = run({next, back, next, next, next, finish});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(events(), (strings{"welcome init", "welcome setactive", "welcome wiznext", "welcome killactive",
                               "options init", "options setactive", "options wizback", "options killactive",
                               "welcome setactive", "welcome wiznext", "welcome killactive", "options setactive",
                               "options wiznext", "options killactive", "extra init", "extra setactive",
                               "extra wiznext", "extra killactive", "done init", "done setactive",
                               "done wizfinish"}));
}

// Each case: the rules, what a person does, the page shown at the end and
// the answer (-2: still open).
struct walk_case {
  const char* name;
  std::function<void(WizardTest&)> rules;
  std::vector<step> steps;
  const char* page;
  INT_PTR result;
};

TEST_F(WizardTest, RefusalsAndJumps) {
  const walk_case cases[] = {
      {"next refused", [](WizardTest& t) { t.welcome.wiz_next = -1; }, {next}, "Welcome", -2},
      {"back refused", [](WizardTest& t) { t.options.wiz_back = -1; }, {next, back}, "Options", -2},
      {"jump by template id", [](WizardTest& t) { t.options.wiz_next = IDD_WIZ_DONE; }, {next, next}, "Done", -2},
      {"page passed over", [](WizardTest& t) { t.extra.set_active = -1; }, {next, next}, "Done", -2},
      {"passed over going back", [](WizardTest& t) { t.extra.set_active = -1; t.done.wiz_back = 0; },
       {next, next, back}, "Options", -2},
      {"finish refused", [](WizardTest& t) { t.done.wiz_finish = 1; }, {next, next, next, finish}, "Done", -2},
      {"cancel", [](WizardTest&) {}, {next, [](HWND s) { click_button(s, IDCANCEL); }}, nullptr, 0},
  };
  for (const walk_case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.rules(*this);
    std::string page;
    std::vector<step> steps = c.steps;
    steps.push_back([&](HWND s) { page = text_of(current_page(s)); });
    EXPECT_EQ(run(steps), c.result);
    if (c.page) {
      EXPECT_EQ(page, c.page);
    }
  }
}

TEST_F(WizardTest, ButtonsFollowTheFlagsAndThereAreNoTabs) {
  struct seen {
    bool back_enabled, next_visible, next_enabled, finish_visible;
  };
  std::vector<seen> log;
  const step look = [&](HWND s) {
    HWND b = GetDlgItem(s, IDD_PROPSHEET_BACK), n = GetDlgItem(s, IDD_PROPSHEET_NEXT);
    log.push_back({IsWindowEnabled(b) != FALSE, IsWindowVisible(n) != FALSE, IsWindowEnabled(n) != FALSE,
                   IsWindowVisible(GetDlgItem(s, IDD_PROPSHEET_FINISH)) != FALSE});
    EXPECT_FALSE(PropSheet_GetTabControl(s));
    EXPECT_FALSE(GetDlgItem(s, IDOK));
  };
  run({look, next, look, next, next, look});
  ASSERT_EQ(log.size(), 3u);
  EXPECT_FALSE(log[0].back_enabled);
  EXPECT_TRUE(log[0].next_visible && log[0].next_enabled && !log[0].finish_visible);
  EXPECT_TRUE(log[1].back_enabled);
  EXPECT_TRUE(log[2].finish_visible && !log[2].next_visible);
}

TEST_F(WizardTest, EnterPressesNextOrFinishAndHelpComesLast) {
  int help_x = 0, cancel_x = 0;
  INT_PTR result = run({[](HWND) { key(VK_RETURN); }, [](HWND) { key(VK_RETURN); },
                        [](HWND) { key(VK_RETURN); },
                        [&](HWND s) {
                          RECT h{}, c{};
                          GetWindowRect(GetDlgItem(s, IDHELP), &h);
                          GetWindowRect(GetDlgItem(s, IDCANCEL), &c);
                          help_x = h.left;
                          cancel_x = c.left;
                          EXPECT_EQ(text_of(current_page(s)), "Done");
                        },
                        [](HWND) { key(VK_RETURN); }},
                       PSH_HASHELP);
  EXPECT_EQ(result, 1);
  EXPECT_GT(help_x, cancel_x);
}

// A pressed button reaches the sheet as its click: a procedure that
// subclasses the sheet sees the command before the sheet acts on it.
WNDPROC g_sheet_proc = nullptr;
std::vector<WPARAM> g_commands;

LRESULT CALLBACK recording_sheet(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_COMMAND) g_commands.push_back(wparam);
  return CallWindowProcA(g_sheet_proc, hwnd, msg, wparam, lparam);
}

TEST_F(WizardTest, APressedButtonIsTheButtonsClickToTheSheet) {
  g_commands.clear();
  INT_PTR result = run({[](HWND s) {
                          g_sheet_proc = reinterpret_cast<WNDPROC>(
                              SetWindowLongPtrA(s, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recording_sheet)));
                          PropSheet_PressButton(s, PSBTN_NEXT);
                        },
                        [](HWND s) { PropSheet_PressButton(s, PSBTN_CANCEL); }});
  EXPECT_EQ(result, 0);
  EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(IDD_PROPSHEET_NEXT, BN_CLICKED),
                                             MAKEWPARAM(IDCANCEL, BN_CLICKED)}));
  EXPECT_EQ(events()[2], "welcome wiznext");
}

TEST_F(WizardTest, AWizardPageLooksAsItsReference) {
  run({next, [](HWND s) { EXPECT_TRUE(hbtest::matches_reference(s, "wizard_page")); }});
}

// Given no place, the sheet (its template at 0, 0) shows its whole frame,
// caption included, on the work area; on a small screen, grown to its
// pages, it keeps its caption there.
TEST_F(WizardTest, TheSheetOpensWithItsWholeFrameOnTheWorkArea) {
  for (SIZE screen : {SIZE{1280, 1024}, SIZE{300, 200}}) {
    SCOPED_TRACE(screen.cx);
    HbSetScreenSize(screen.cx, screen.cy);
    RECT frame{}, work{};
    run({[&](HWND s) {
      GetWindowRect(s, &frame);
      SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    }});
    EXPECT_GE(frame.left, work.left);
    EXPECT_GE(frame.top, work.top);
    EXPECT_TRUE(frame.right <= work.right || frame.left == work.left);
    EXPECT_TRUE(frame.bottom <= work.bottom || frame.top == work.top);
  }
  HbSetScreenSize(1280, 1024);
}

}  // namespace
