// The dialogs that take filter values without reading the log: the size
// dialog's OK rules, the flags, the named codes of a plug-in, the period
// parsing and the time dialog's range check, each through its filter's edit.
#include <gtest/gtest.h>

#include <hb_input.h>
#include <hb_testing.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filter_support.h"
#include "filters/datasize_filter.h"
#include "filters/date_time_filter.h"
#include "filters/direction_filter.h"
#include "filters/number_lookup_filter.h"
#include "hb_pictures.h"
#include "hb_test.h"
#include "log_fixture.h"
#include "module/resource_ids.h"
#include "ui/check_list_ctrl.h"
#include "ui/date_time_filter_dlg.h"
#include "ui/periods.h"

namespace logtest {
namespace {

// Each test opens a filter's own edit dialog and drives it from a modal script, a callback that
// gets the dialog window and a step number and returns true when it wants a further step. The
// script fills controls by id, posts a button press and records what it sees; once edit returns,
// the test compares its result and the filter's fields with those records. The fixture supplies
// the parent window and answers message boxes with OK, so that none waits for a user. Period
// parsing is the exception: it is tested by direct calls, without a dialog.
class ChoiceDialogs : public LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    // Boxes recorded by earlier tests would otherwise spoil the counts checked here.
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    HbSetMessageBoxHandler([](void*, HWND, LPCSTR, LPCSTR, UINT) { return IDOK; }, nullptr);
    owner = CreateWindowExA(0, "STATIC", "grid", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    HbSetMessageBoxHandler(nullptr, nullptr);
    DestroyWindow(owner);
    LogModule::TearDown();
  }
  HWND owner = nullptr;
};

// Posted, not sent: the script returns before the dialog handles the button, so the effect of a
// refused OK, such as the moved focus, is there to read in the next step.
void press(HWND d, int id) {
  PostMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

// OK takes a first value above 0 and, for "between", a larger second one;
// a refusal focuses the field at fault and keeps the dialog open.
TEST_F(ChoiceDialogs, TheSizeDialogsOkRules) {
  struct case_t {
    int relation;
    const char* first;
    const char* second;
    int focused;  // 0: accepted
  };
  // Relation 3 is the one that checks the second value: 10 and 10 is refused at 1015 because the
  // second must be larger, while relation 2 takes 7 and 3. Text that is no number, like "abc", is
  // refused at 1014 just as 0 is.
  const case_t cases[] = {
      {3, "10", "10", 1015}, {3, "10", "20", 0}, {0, "0", "20", 1014},
      {1, "abc", "", 1014},  {2, "7", "3", 0},   {3, "0", "20", 1014},
  };
  for (const case_t& k : cases) {
    filtered_column<datasize_filter> size("c", "Size");
    // These starting values differ from everything typed below, so a value still at 100 shows that
    // a refused OK stored nothing.
    size->relation = 0;
    size->value = 100;
    size->value2 = 200;
    int focused = 0;
    std::string caption;
    hbtest::modal_script script([&](HWND d, int step) {
      if (step == 0) {
        char text[256] = {};
        GetWindowTextA(d, text, sizeof text);
        caption = text;
        SendDlgItemMessageA(d, 1013, CB_SETCURSEL, k.relation, 0);
        SetDlgItemTextA(d, 1014, k.first);
        SetDlgItemTextA(d, 1015, k.second);
        press(d, IDOK);
        return true;
      }
      // Reached only when OK left the dialog open; an accepted case ends after step 0 and leaves
      // the variable at 0.
      focused = GetDlgCtrlID(GetFocus());
      press(d, IDCANCEL);
      return false;
    });
    const bool accepted = size->edit(owner, 0);
    EXPECT_EQ(caption, "Filter by size");
    EXPECT_EQ(accepted, k.focused == 0) << k.first << " " << k.second;
    if (k.focused) {
      EXPECT_EQ(focused, k.focused) << k.first << " " << k.second;
      EXPECT_EQ(size->value, 100);
    } else {
      EXPECT_EQ(size->relation, k.relation);
      EXPECT_EQ(size->value, atoi(k.first));
      EXPECT_EQ(size->value2, atoi(k.second));  // kept whatever the relation
    }
  }
  // Refusals in this dialog only move the focus; they show no message box.
  EXPECT_EQ(HbMessageBoxCount(), 0);
}

// The direction and state dialogs show and take back the flags on OK only.
TEST_F(ChoiceDialogs, TheFlagsComeBackOnOkOnly) {
  for (const int end : {IDOK, IDCANCEL}) {
    filtered_column<direction_filter> direction("c", "Direction");
    filtered_column<state_filter> state("c", "State");
    // Direction starts with the opposite of what the script sets, so OK swaps its two flags and
    // Cancel leaves them. State already starts with what the script sets.
    direction->value1 = true;
    state->value2 = true;
    std::vector<std::string> captions;
    // The same script serves both dialogs, which share the control ids 1020 and 1021; the captions
    // tell them apart.
    hbtest::modal_script script([&](HWND d, int) {
      char text[256] = {};
      GetWindowTextA(d, text, sizeof text);
      captions.emplace_back(text);
      SendDlgItemMessageA(d, 1020, BM_SETCHECK, BST_UNCHECKED, 0);
      SendDlgItemMessageA(d, 1021, BM_SETCHECK, BST_CHECKED, 0);
      press(d, end);
      return false;
    });
    EXPECT_EQ(direction->edit(owner, 0), end == IDOK);
    EXPECT_EQ(state->edit(owner, 0), end == IDOK);
    EXPECT_EQ(captions, (std::vector<std::string>{"Direction Filter", "State Filter"}));
    EXPECT_EQ(direction->value1, end != IDOK);
    EXPECT_EQ(direction->value2, end == IDOK);
    // Holds for both endings, since the script checks the box that was already on and clears the
    // one that was off.
    EXPECT_TRUE(state->value2);
    EXPECT_FALSE(state->value1);
  }
}

// Typed periods as the period box shows them once read.
TEST_F(ChoiceDialogs, PeriodsParseAndNormalise) {
  struct case_t {
    const char* typed;
    const char* shown;
  };
  // A period moves to the larger unit where that gives a short figure: 90 minutes / 60 = 1.5 hours
  // and 84 hours / 24 = 3.5 days, but 100 minutes (1.67 hours) and 10 days (1.43 weeks) stay.
  // Zero, negative and non-finite counts become 1, an unknown unit becomes minutes, and "today"
  // drops its count.
  const case_t cases[] = {
      {"90 minutes", "1.5 hours"}, {"0 minutes", "1 minute"},   {"-5 hours", "1 hour"},
      {"ToDay", "today"},          {"5 today", "today"},        {"3 fortnights", "3 minutes"},
      {"120 seconds", "2 minutes"}, {"84 hours", "3.5 days"},   {"14 days", "2 weeks"},
      {"100 minutes", "100 minutes"}, {"10 days", "10 days"},   {"45 seconds", "45 seconds"},
      {"inf minutes", "1 minute"}, {"nan hours", "1 hour"},     {"", "1 minute"},
      {"2 WEEKS", "2 weeks"},
  };
  for (const case_t& k : cases) {
    time_period period;
    ASSERT_TRUE(parse_period(k.typed, &period));
    EXPECT_EQ(std::string(format_period(&period).c_str()), k.shown) << k.typed;
  }
  time_period period;
  // Only a null pointer is refused; empty text above parses as 1 minute.
  EXPECT_FALSE(parse_period(nullptr, &period));
}

// A from moment after the to moment is refused with the message and the
// to date focused; an equal one is taken.
TEST_F(ChoiceDialogs, TheTimeDialogRefusesABackwardRange) {
  struct case_t {
    int from_second;
    bool accepted;
  };
  // The bounds differ by a single second at most: 10:00:00 to 10:00:00 passes, 10:00:01 to
  // 10:00:00 does not.
  for (const case_t& k : {case_t{0, true}, case_t{1, false}}) {
    filtered_column<date_time_filter> time("c", "Time");
    time->use_last_time = false;
    time->last_time_type = 1;
    time->last_time_value = 5;
    time->from = {2024, 5, 1, 10, 0, k.from_second};
    time->to = {2024, 5, 1, 10, 0, 0};
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    int focused = 0;
    hbtest::modal_script script([&](HWND d, int step) {
      if (step == 0) {
        press(d, IDOK);
        return true;
      }
      focused = GetDlgCtrlID(GetFocus());
      press(d, IDCANCEL);
      return false;
    });
    EXPECT_EQ(time->edit(owner, 0), k.accepted);
    // An accepted range closes the dialog at the first OK, so there is no focus or box to examine.
    if (k.accepted) continue;
    EXPECT_EQ(focused, 1061);
    ASSERT_EQ(HbMessageBoxCount(), 1);
    HB_MSGBOX_RECORD box{};
    HbMessageBoxGet(0, &box);
    EXPECT_STREQ(box.text, "Lower date range bound cannot be greater than upper.");
    EXPECT_STREQ(box.caption, "Error");
  }
}

// The period box shows its text normalised once it loses the focus; in
// last mode the range is still read and stored.
TEST_F(ChoiceDialogs, ThePeriodBoxNormalisesOnLeaving) {
  filtered_column<date_time_filter> time("c", "Time");
  std::string shown;
  hbtest::modal_script script([&](HWND d, int step) {
    if (step == 0) {
      SetDlgItemTextA(d, 1002, "90 minutes");
      // Setting the text does not move the focus, so the notification is given by hand. It is
      // sent, not posted, so that the box is already rewritten when its text is read next.
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(1002, CBN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(d, 1002)));
      char text[64] = {};
      GetDlgItemTextA(d, 1002, text, sizeof text);
      shown = text;
      press(d, IDOK);
    }
    return false;
  });
  EXPECT_TRUE(time->edit(owner, 0));
  EXPECT_EQ(shown, "1.5 hours");
  EXPECT_TRUE(time->use_last_time);
  // The unit is stored as normalised too: 1.5 of type 2, not the 90 minutes typed.
  EXPECT_EQ(time->last_time_type, 2);
  EXPECT_DOUBLE_EQ(time->last_time_value, 1.5);
  EXPECT_NE(time->from.year, 0);
}

// The plug-in's names in ascending byte order, the selected codes checked;
// OK keeps the checked rows' codes in row order, Cancel changes nothing.
TEST_F(ChoiceDialogs, TheLookupDialogListsThePluginsNames) {
  // The column definition below names the plug-in by file name alone, so it is put into the
  // module's folder first.
  std::filesystem::copy_file(hbtest::test_dir() + "/hb_test_lookup.hfp", folder + "hb_test_lookup.hfp");
  for (const int end : {IDOK, IDCANCEL}) {
    auto f = filter_column("fld_23005_6", "Event", "RULE_NUMBER_LOOKUP<hb_test_lookup.hfp>", 23005);
    // The column owns the filter; the raw pointer taken next is good only while the column lives
    // and keeps this filter.
    f->set_filter(std::make_unique<number_lookup_filter>(f.get(), owner));
    auto* filter = static_cast<number_lookup_filter*>(f->get_filter());
    filter->values = {23002};
    std::vector<std::string> names;
    std::vector<int> checks;
    size_t longest = 0;
    std::string caption;
    hbtest::modal_script script([&](HWND d, int) {
      char text[256] = {};
      GetWindowTextA(d, text, sizeof text);
      caption = text;
      HWND list = GetDlgItem(d, 1015);
      const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
      for (int r = 0; r < rows; ++r) {
        // Larger than the longest name expected, 1023 characters, so that a cut found below is not
        // made by this buffer.
        char name[1100] = {};
        LVITEMA item = {};
        item.iSubItem = 1;
        item.pszText = name;
        item.cchTextMax = sizeof name;
        SendMessageA(list, LVM_GETITEMTEXTA, r, reinterpret_cast<LPARAM>(&item));
        // Eight characters identify a name, hence "Quaranti" and the run of n in the expected
        // list.
        names.push_back(std::string(name).substr(0, 8));
        longest = std::max(longest, std::strlen(name));
        // The row travels in the high word of the parameter, with zero in the low word.
        checks.push_back(static_cast<int>(SendMessageA(list, CHECK_LIST_GET_CHECK, r << 16, 0)));
      }
      // Done after the checks were recorded, so the list expected below shows only row 2, the code
      // 23002 selected beforehand.
      SendMessageA(list, CHECK_LIST_SET_CHECK, 0, CHECK_ON);
      press(d, end);
      return false;
    });
    EXPECT_EQ(filter->edit(owner, 0), end == IDOK);
    EXPECT_EQ(caption, "Event Filter");
    EXPECT_EQ(names, (std::vector<std::string>{"Blocked", "Quaranti", "Renamed", "nnnnnnnn"}));
    EXPECT_EQ(checks, (std::vector<int>{0, 0, 1, 0}));
    // The name that fills the plug-in's buffer is cut at its last byte.
    EXPECT_EQ(longest, 1023u);
    // Row 0, "Blocked", has code 3 and comes before "Renamed" with 23002, so OK yields 3, 23002.
    EXPECT_EQ(filter->values, (end == IDOK ? std::vector<int32_t>{3, 23002} : std::vector<int32_t>{23002}));
  }
}

// The size, direction and time dialogs as they open over a filter's values.
TEST_F(ChoiceDialogs, TheDialogsLook) {
  filtered_column<datasize_filter> size("c", "Size");
  size->relation = 3;
  size->value = 100;
  size->value2 = 200;
  filtered_column<direction_filter> direction("c", "Direction");
  direction->value1 = true;
  filtered_column<date_time_filter> range("c", "Time");
  range->use_last_time = false;
  range->from = {2024, 5, 1, 10, 0, 0};
  range->to = {2024, 5, 2, 18, 30, 0};
  filtered_column<date_time_filter> last("c", "Time");
  last->use_last_time = true;
  last->last_time_type = 2;
  last->last_time_value = 1.5;
  last->from = {2024, 5, 1, 10, 0, 0};
  last->to = {2024, 5, 2, 18, 30, 0};
  // Wrapping each edit in a function lets filters of different types share one table; the lambdas
  // refer to the filters above, which outlive it.
  const struct {
    const char* picture;
    std::function<bool()> edit;
  } cases[] = {
      {"size_dialog", [&] { return size->edit(owner, 0); }},
      {"direction_dialog", [&] { return direction->edit(owner, 0); }},
      {"time_dialog_range", [&] { return range->edit(owner, 0); }},
      {"time_dialog_last", [&] { return last->edit(owner, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.picture);
    bool matches = false;
    hbtest::modal_script script([&](HWND d, int) {
      // The comparison needs the dialog still on screen, so it comes before the press; Cancel then
      // makes edit return false.
      matches = hbtest::matches_reference(d, c.picture);
      press(d, IDCANCEL);
      return false;
    });
    EXPECT_FALSE(c.edit());
    EXPECT_TRUE(matches);
  }
}

}  // namespace
}  // namespace logtest
