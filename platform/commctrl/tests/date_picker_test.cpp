// The date and time picker through messages and the input driver: whole
// values round trip and invalid ones are refused, the style's and set
// formats, the range, typing and stepping fields, the drop-down calendar
// opened and closed every way with its notifications in order, and
// pictures of date and time pickers enabled, disabled and dropped down.
#include <gtest/gtest.h>

#include <functional>

#include "date_test_util.h"

using namespace dttest;

namespace {

// Runs the date and time picker through messages, keys and clicks and compares its value, text,
// drop-down calendar and notifications with the expected ones. The fixture builds a fresh parent
// with a date picker, a time picker and a button that can take the focus away, then clears the
// recording so that a test starts without old notifications. Tests that check a value set one
// first, since the pickers' starting value is not fixed here. The tables of steps run in order on
// one picker, so a row starts from the state the row before it left.
class Picker : public ::testing::Test {
 protected:
  void SetUp() override {
    HbTestReset(HB_RESET_INPUT | HB_RESET_MESSAGE_BOXES);
    parent = hbtest::make_parent(RECT{0, 0, 340, 260}, WS_POPUP | WS_VISIBLE);
    recording().keep<NMDATETIMECHANGE>(DTN_DATETIMECHANGE);
    date = make_picker(parent, 0, 1060);
    time = make_picker(parent, DTS_TIMEFORMAT, 1062, 170, 10, 110);
    other = hbtest::make_control(parent, "Button", "Other", BS_PUSHBUTTON | WS_TABSTOP, 99, 10, 200, 80, 24);
    HbPumpMessages();
    // Creating and showing the windows may already have left messages in the recording; dropping
    // them lets a test expect an empty or an exact list.
    recording().clear();
  }
  void TearDown() override { DestroyWindow(parent); }
  // Does not clear the recording, so a second call returns the earlier values again, followed by
  // the new ones. Callers therefore compare running totals. A notice not flagged GDT_VALID fails
  // the test from in here.
  std::vector<SYSTEMTIME> changes() {
    std::vector<SYSTEMTIME> out;
    for (const auto& m : recording().notifications(DTN_DATETIMECHANGE)) {
      auto nm = m.as<NMDATETIMECHANGE>();
      EXPECT_EQ(nm.dwFlags, static_cast<DWORD>(GDT_VALID));
      out.push_back(nm.st);
    }
    return out;
  }
  HWND parent = nullptr, date = nullptr, time = nullptr, other = nullptr;
};

TEST_F(Picker, WholeValuesRoundTripInEveryPicker) {
  // Covers the last millisecond of a year, a leap day and 1 January 1601, the day after the one
  // the next test expects to be refused. A date picker has to keep the clock part it does not
  // show, and a time picker the date.
  const SYSTEMTIME values[] = {at(2024, 3, 5), at(2023, 12, 31, 23, 59, 59, 999), at(2024, 2, 29, 12, 0, 30),
                               at(1601, 1, 1), at(9999, 12, 31, 23, 59, 59)};
  for (HWND p : {date, time}) {
    for (const auto& v : values) {
      ASSERT_TRUE(set_time(p, v)) << v.wYear << "-" << v.wMonth << "-" << v.wDay;
      SYSTEMTIME got{};
      EXPECT_EQ(SendMessageA(p, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), GDT_VALID);
      // fields() leaves out wDayOfWeek: at() leaves it 0 while the picker fills in the real
      // weekday, so comparing whole structures would fail.
      EXPECT_EQ(fields(got), fields(v));
    }
  }
  set_time(date, at(2024, 2, 29, 6, 7, 8));
  EXPECT_EQ(time_of(date).wDayOfWeek, 4);  // a Thursday
  EXPECT_TRUE(recording().notifications(DTN_DATETIMECHANGE).empty());  // no notice for a set value
}

TEST_F(Picker, InvalidValuesAreRefusedAndChangeNothing) {
  SYSTEMTIME kept = at(2020, 6, 15, 10, 20, 30);
  ASSERT_TRUE(set_time(date, kept));
  // Each value breaks one rule: 29 February in a common year, month 13, 31 April, day 0, hour 24,
  // minute 60, second 60, millisecond 1000, and a year before 1601.
  const SYSTEMTIME refused[] = {at(2023, 2, 29), at(2024, 13, 1), at(2024, 4, 31), at(2024, 1, 0),
                                at(2024, 1, 1, 24), at(2024, 1, 1, 0, 60), at(2024, 1, 1, 0, 0, 60),
                                at(2024, 1, 1, 0, 0, 0, 1000), at(1600, 12, 31)};
  for (const auto& v : refused) {
    EXPECT_FALSE(set_time(date, v)) << v.wYear << "-" << v.wMonth << "-" << v.wDay << " " << v.wHour;
    EXPECT_EQ(fields(time_of(date)), fields(kept));
  }
  // GDT_NONE asks for a picker without a value, which needs DTS_SHOWNONE, and this one was made
  // without that style. The two lines after it pass null pointers, in and out.
  EXPECT_FALSE(SendMessageA(date, DTM_SETSYSTEMTIME, GDT_NONE, reinterpret_cast<LPARAM>(&kept)));
  EXPECT_FALSE(SendMessageA(date, DTM_SETSYSTEMTIME, GDT_VALID, 0));
  EXPECT_EQ(SendMessageA(date, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
}

TEST_F(Picker, StylesAndSetFormatsShowTheValue) {
  HWND long_date = make_picker(parent, DTS_LONGDATEFORMAT, 1070, 10, 40, 220);
  for (HWND p : {date, time, long_date}) set_time(p, at(2024, 2, 29, 13, 5, 9));
  EXPECT_EQ(shown(date), "2/29/2024");
  EXPECT_EQ(shown(time), "1:05:09 PM");
  EXPECT_EQ(shown(long_date), "Thursday, February 29, 2024");
  // Single quotes enclose literal text and a doubled quote inside them stands for one, so
  // 'o''clock' shows as o'clock. A set format may show the time in a picker whose style shows only
  // a date.
  SendMessageA(date, DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>("dd'.'MM'.'yy HH:mm 'o''clock'"));
  EXPECT_EQ(shown(date), "29.02.24 13:05 o'clock");
  // A null format drops the custom one and goes back to the style's own.
  SendMessageA(date, DTM_SETFORMATA, 0, 0);
  EXPECT_EQ(shown(date), "2/29/2024");
  set_time(time, at(2024, 1, 1, 0, 0, 0));
  EXPECT_EQ(shown(time), "12:00:00 AM");  // midnight
}

TEST_F(Picker, TheRangeBoundsValues) {
  SYSTEMTIME limits[2] = {at(2024, 1, 10), at(2024, 1, 20, 23, 59, 59)};
  // Set before there is a range: the 25th lies past the upper limit, so setting the range has to
  // move the value to the 20th, 23:59:59.
  set_time(date, at(2024, 1, 25));
  ASSERT_TRUE(SendMessageA(date, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(limits)));
  EXPECT_EQ(fields(time_of(date)), fields(limits[1]));  // moved in, quietly
  EXPECT_TRUE(recording().notifications(DTN_DATETIMECHANGE).empty());
  // A value sent from outside the range is refused, not moved in as the existing value was. The
  // next line shows that the lower limit itself is allowed.
  EXPECT_FALSE(set_time(date, at(2024, 1, 9)));
  EXPECT_TRUE(set_time(date, at(2024, 1, 10)));
  SYSTEMTIME got[2] = {};
  EXPECT_EQ(SendMessageA(date, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(got)), GDTR_MIN | GDTR_MAX);
  EXPECT_EQ(fields(got[0]), fields(limits[0]));
  SetFocus(date);
  hbtest::press(VK_RIGHT);  // the day
  hbtest::press(VK_DOWN);   // 9 is out of the range: stays at the least
  EXPECT_EQ(time_of(date).wDay, 10);
  // 30 February is not a date, so the limit is refused. Only the first element is read, as
  // GDTR_MIN is the only flag given.
  SYSTEMTIME bad[2] = {at(2024, 2, 30), {}};
  EXPECT_FALSE(SendMessageA(date, DTM_SETRANGE, GDTR_MIN, reinterpret_cast<LPARAM>(bad)));
}

TEST_F(Picker, TypingAndSteppingFieldsOfADate) {
  set_time(date, at(2024, 1, 31, 10, 11, 12));
  SetFocus(date);
  struct step {
    const char* what;
    std::function<void()> act;
    SYSTEMTIME after;
    size_t notices;  // DTN_DATETIMECHANGE so far: one for every value the picker took
  };
  // The month field is current at first. Up turns 31 January into 29 February, as 2024 is a leap
  // year and the day is cut to fit. Typing 15 gives two notices, one for day 1 and one for day 15.
  // Typing 12 in the month likewise passes through January. The year changes only at its fourth
  // digit, so 202 leaves the count at 7.
  const step steps[] = {
      {"Up on the month: the day stays within February", [] { hbtest::press(VK_UP); }, at(2024, 2, 29, 10, 11, 12), 1},
      {"Right, Up on the day wraps to 1", [] { hbtest::press(VK_RIGHT); hbtest::press(VK_UP); }, at(2024, 2, 1, 10, 11, 12), 2},
      {"Down wraps back", [] { hbtest::press(VK_DOWN); }, at(2024, 2, 29, 10, 11, 12), 3},
      {"typing 1 then 5", [] { hbtest::type("15"); }, at(2024, 2, 15, 10, 11, 12), 5},
      {"Left, 1 waits for a second digit", [] { hbtest::press(VK_LEFT); hbtest::type("1"); }, at(2024, 1, 15, 10, 11, 12), 6},
      {"and 2 makes December", [] { hbtest::type("2"); }, at(2024, 12, 15, 10, 11, 12), 7},
      {"the year takes four digits", [] { hbtest::press(VK_RIGHT); hbtest::press(VK_RIGHT); hbtest::type("202"); }, at(2024, 12, 15, 10, 11, 12), 7},
      {"the fourth", [] { hbtest::type("5"); }, at(2025, 12, 15, 10, 11, 12), 8},
      {"Right at the end stays", [] { hbtest::press(VK_RIGHT); hbtest::press(VK_UP); }, at(2026, 12, 15, 10, 11, 12), 9},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(fields(time_of(date)), fields(s.after)) << s.what;
    auto got = changes();
    // An assertion that stops the test, because got.back() below needs at least one notice. Rows
    // never expect fewer than one.
    ASSERT_EQ(got.size(), s.notices) << s.what;
    EXPECT_EQ(fields(got.back()), fields(time_of(date))) << s.what;
  }
  EXPECT_EQ(shown(date), "12/15/2026");
}

TEST_F(Picker, TypingAndSteppingFieldsOfATime) {
  set_time(time, at(2024, 5, 6, 11, 59, 58));
  SetFocus(time);
  struct step {
    const char* what;
    std::function<void()> act;
    int hour, minute, second;
  };
  // Fields wrap without carrying: Up on 11 AM gives 12 AM, which is hour 0, and two Ups on second
  // 58 give 0 with the minute still 7. P adds twelve hours, 9 to 21, and Up takes them off again.
  // A minute typed as 7 is complete because no minute starts with 7 and has a second digit.
  const step steps[] = {
      {"Up on the hour goes round its twelve", [] { hbtest::press(VK_UP); }, 0, 59, 58},
      {"typing 9", [] { hbtest::type("9"); }, 9, 59, 58},
      {"to the AM/PM field, P", [] { for (int i = 0; i < 3; ++i) hbtest::press(VK_RIGHT); hbtest::type("p"); }, 21, 59, 58},
      {"Up turns it back", [] { hbtest::press(VK_UP); }, 9, 59, 58},
      {"the minutes: 7 is whole", [] { hbtest::press(VK_LEFT); hbtest::press(VK_LEFT); hbtest::type("7"); }, 9, 7, 58},
      {"the seconds wrap up", [] { hbtest::press(VK_RIGHT); hbtest::press(VK_UP); hbtest::press(VK_UP); }, 9, 7, 0},
      {"the up-down arrow steps too", [this] { RECT cr{}; GetClientRect(time, &cr); hbtest::click(time, POINT{cr.right - 5, 4}); }, 9, 7, 1},
  };
  for (const auto& s : steps) {
    s.act();
    SYSTEMTIME t = time_of(time);
    EXPECT_EQ(std::make_tuple(t.wHour, t.wMinute, t.wSecond),
              std::make_tuple(static_cast<WORD>(s.hour), static_cast<WORD>(s.minute), static_cast<WORD>(s.second)))
        << s.what;
    // The hour wrapped past midnight in the first step, yet the hidden date must stay on 6 May.
    EXPECT_EQ(std::make_tuple(t.wYear, t.wMonth, t.wDay), std::make_tuple(WORD{2024}, WORD{5}, WORD{6})) << s.what;
  }
  EXPECT_FALSE(calendar_of(time));  // F4 opens nothing in an up-down picker
  hbtest::press(VK_F4);
  EXPECT_FALSE(calendar_of(time));
}

TEST_F(Picker, TheCalendarOpensAndClosesEveryWay) {
  set_time(date, at(2024, 3, 20, 18, 30, 15));
  SetFocus(date);
  HbPumpMessages();
  struct way {
    const char* what;
    std::function<void()> open, close;
    SYSTEMTIME after;
    std::vector<UINT> codes;
  };
  // Only the first two ways pick a day, and the time of day 18:30:15 stays as it was. The later
  // rows expect 2 April because the second row left it there, so moving a row means changing its
  // expected value.
  const way ways[] = {
      {"F4, a day clicked", [] { hbtest::press(VK_F4); },
       [this] { hbtest::click(calendar_of(date), day_point(date, 2024, 3, 10)); }, at(2024, 3, 10, 18, 30, 15),
       {DTN_DROPDOWN, DTN_DATETIMECHANGE, DTN_CLOSEUP}},
      {"Alt+Down, next month, a day", [] { hbtest::press(VK_DOWN, hbtest::with_alt); },
       [this] {
         hbtest::click(calendar_of(date), next_month_point(date));
         hbtest::click(calendar_of(date), day_point(date, 2024, 4, 2));
       },
       at(2024, 4, 2, 18, 30, 15), {DTN_DROPDOWN, DTN_DATETIMECHANGE, DTN_CLOSEUP}},
      {"Esc", [] { hbtest::press(VK_F4); }, [] { hbtest::press(VK_ESCAPE); }, at(2024, 4, 2, 18, 30, 15),
       {DTN_DROPDOWN, DTN_CLOSEUP}},
      {"DTM_CLOSEMONTHCAL", [] { hbtest::press(VK_F4); }, [this] { SendMessageA(date, DTM_CLOSEMONTHCAL, 0, 0); },
       at(2024, 4, 2, 18, 30, 15), {DTN_DROPDOWN, DTN_CLOSEUP}},
      {"WM_CANCELMODE", [] { hbtest::press(VK_F4); }, [this] { SendMessageA(date, WM_CANCELMODE, 0, 0); },
       at(2024, 4, 2, 18, 30, 15), {DTN_DROPDOWN, DTN_CLOSEUP}},
      {"a click outside", [] { hbtest::press(VK_F4); }, [this] { hbtest::click(parent, POINT{300, 200}); },
       at(2024, 4, 2, 18, 30, 15), {DTN_DROPDOWN, DTN_CLOSEUP}},
      {"the button again", [this] { RECT cr{}; GetClientRect(date, &cr); hbtest::click(date, POINT{cr.right - 6, cr.bottom / 2}); },
       [this] { RECT cr{}; GetClientRect(date, &cr); hbtest::click(date, POINT{cr.right - 6, cr.bottom / 2}); },
       at(2024, 4, 2, 18, 30, 15), {DTN_DROPDOWN, DTN_CLOSEUP}},
      {"the focus lost", [] { hbtest::press(VK_F4); }, [this] { SetFocus(other); HbPumpMessages(); SetFocus(date); },
       at(2024, 4, 2, 18, 30, 15), {DTN_DROPDOWN, DTN_CLOSEUP, NM_KILLFOCUS}},
  };
  for (const auto& w : ways) {
    // Cleared for each way, so codes holds only what one opening and closing sends. This also
    // drops whatever came from giving the focus back at the end of a way.
    recording().clear();
    w.open();
    // The handle is kept from before the closing, so that the checks below can tell a destroyed
    // calendar from one that is merely hidden.
    HWND cal = calendar_of(date);
    ASSERT_TRUE(cal) << w.what;
    EXPECT_TRUE(IsWindowVisible(cal)) << w.what;
    w.close();
    EXPECT_FALSE(calendar_of(date)) << w.what;
    EXPECT_FALSE(IsWindow(cal)) << w.what;
    EXPECT_EQ(fields(time_of(date)), fields(w.after)) << w.what;
    EXPECT_EQ(picker_codes(parent), w.codes) << w.what;
  }
}

TEST_F(Picker, AMessageBoxOverTheCalendarClosesIt) {
  SetFocus(date);
  hbtest::press(VK_F4);
  ASSERT_TRUE(calendar_of(date));
  // Set from inside the message box's own loop. Checking only after MessageBoxA returned would not
  // show that the calendar was gone while the box was up.
  bool closed_while_shown = false;
  hbtest::modal_script script([&](HWND box, int) {
    closed_while_shown = calendar_of(date) == nullptr;
    EndDialog(box, IDOK);
    return false;
  });
  MessageBoxA(parent, "Lower date range bound cannot be greater than upper.", "Error", MB_ICONERROR);
  EXPECT_TRUE(closed_while_shown);
  EXPECT_EQ(picker_codes(parent), (std::vector<UINT>{DTN_DROPDOWN, DTN_CLOSEUP, NM_KILLFOCUS}));
}

TEST_F(Picker, DisabledPickersTakeNoInput) {
  set_time(date, at(2024, 3, 20));
  EnableWindow(date, FALSE);
  // Tries the mouse and the keyboard: the click could give the focus, and the keys would then step
  // a field or open the calendar.
  hbtest::click(date);
  hbtest::press(VK_UP);
  hbtest::press(VK_F4);
  EXPECT_FALSE(calendar_of(date));
  EXPECT_EQ(fields(time_of(date)), fields(at(2024, 3, 20)));
  EXPECT_TRUE(recording().notifications(DTN_DATETIMECHANGE).empty());
}

TEST_F(Picker, PicturesOfDateAndTimePickers) {
  // Fixed values and a fixed focus keep the pictures the same from run to run.
  set_time(date, at(2024, 2, 29, 13, 5, 9));
  set_time(time, at(2024, 2, 29, 13, 5, 9));
  SetFocus(time);
  EXPECT_TRUE(hbtest::matches_reference(parent, "pickers_enabled"));
  EnableWindow(date, FALSE);
  EnableWindow(time, FALSE);
  EXPECT_TRUE(hbtest::matches_reference(parent, "pickers_disabled"));
  EnableWindow(date, TRUE);
  SetFocus(date);
  hbtest::press(VK_F4);
  HWND cal = calendar_of(date);
  ASSERT_TRUE(cal);
  EXPECT_TRUE(hbtest::matches_reference(parent, "picker_dropped"));
  // The calendar is a window of its own, so it gets its own picture besides the parent's.
  EXPECT_TRUE(hbtest::matches_reference(cal, "picker_calendar"));
}

}  // namespace
