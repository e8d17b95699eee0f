// The statistics pane's counters: days, weeks and years, restarts, the
// registry values and the host's view of the counters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "stat_test_kit.h"

namespace {

using stattest::registry_value;
using stattest::set_date;
using stattest::test_view;

// Drives a statistics view through chosen dates and compares its counters in memory with the
// values it keeps in the registry. A test sets the clock, adds counters, loads them and counts;
// moving the date or building a second view on the same node then shows which counts go on and
// which start again. The node name is the link between views, so a test that wants a clean start
// calls reset_counters after loading. The last test reads the counters through the interface the
// host uses.
struct ymd {
  WORD year, month, day;
};

class StatCounters : public ::testing::Test {
 protected:
  // Undoes set_date after each test, even one that ended early, so the date does not carry over
  // into the next.
  void TearDown() override { HbSetSystemTime(nullptr); }
};

TEST_F(StatCounters, NewDaysWeeksAndYearsStartTheirCountsAgain) {
  struct date_case {
    const char* name;
    ymd first, second;
    uint32_t session, day, week;
  };
  // Each case counts 3 on the first date and 2 on the second: 5 means that the count went on, 2
  // that it started again. The week turns on Sunday, as 14 to 15 March 2026 shows.
  const date_case cases[] = {
      {"the same day", {2026, 3, 10}, {2026, 3, 10}, 5, 5, 5},
      {"the next day of the week", {2026, 3, 10}, {2026, 3, 11}, 5, 2, 5},
      {"Saturday to Sunday", {2026, 3, 14}, {2026, 3, 15}, 5, 2, 2},
      // The stamps carry the year: the same day a year later is another day.
      {"the same day one year later", {2025, 3, 10}, {2026, 3, 10}, 5, 2, 2},
      // ... and a week that spans New Year goes on counting.
      {"New Year within a week", {2025, 12, 31}, {2026, 1, 1}, 5, 2, 5},
  };
  for (const date_case& c : cases) {
    test_view view("StatDates");
    set_date(c.first.year, c.first.month, c.first.day);
    view.add_counter(1, "Blocked");
    view.load_counters();
    // The cases share one node, so the counts that the previous case left in the registry have to
    // be cleared.
    view.reset_counters();
    view.increment_counter(1, 3);
    set_date(c.second.year, c.second.month, c.second.day);
    view.increment_counter(1, 2);
    const _counter& counter = *view.counters.first->data;
    EXPECT_EQ(counter.session, c.session) << c.name;
    EXPECT_EQ(counter.day, c.day) << c.name;
    EXPECT_EQ(counter.week, c.week) << c.name;
    // No save is asked for before this read: increment_counter itself has written the new value.
    EXPECT_EQ(registry_value("StatDates", "Counter1Day"), c.day) << c.name;
    EXPECT_EQ(registry_value("StatDates", "Counter1Week"), c.week) << c.name;
    // The expected stamp is worked out while the second date is still set, so a stamp left from
    // the first date would fail wherever the two dates differ.
    EXPECT_EQ(registry_value("StatDates", "Counter1StoredDay"),
              static_cast<DWORD>(stattest::stamps_today().today));
    EXPECT_EQ(registry_value("StatDates", "Counter1StoredWeek"),
              static_cast<DWORD>(stattest::stamps_today().this_week));
  }
}

TEST_F(StatCounters, DayAndWeekCountsSurviveARestartOnTheirDayAndWeek) {
  struct restart_case {
    const char* name;
    ymd restart;
    uint32_t day, week;
  };
  // 11 March 2026 is a Wednesday. Friday the 13th loses the day's 4 but keeps the week's, and
  // Monday the 16th loses both.
  const restart_case cases[] = {
      {"the same day", {2026, 3, 11}, 4, 4},
      {"later in the week", {2026, 3, 13}, 0, 4},
      {"the next week", {2026, 3, 16}, 0, 0},
  };
  for (const restart_case& c : cases) {
    {
      // The inner block ends this view before the second one is made, so the 4 can reach the
      // second only through the registry.
      test_view first("StatRestart");
      set_date(2026, 3, 11);
      first.add_counter(7, "Quarantined");
      first.load_counters();
      first.reset_counters();
      first.increment_counter(7, 4);
    }
    test_view second("StatRestart");
    // The date has to be set before load_counters, which judges the stored stamps by the current
    // day.
    set_date(c.restart.year, c.restart.month, c.restart.day);
    second.add_counter(7, "Quarantined");
    second.load_counters();
    const _counter& counter = *second.counters.first->data;
    EXPECT_EQ(counter.session, 0u) << c.name;
    EXPECT_EQ(counter.day, c.day) << c.name;
    EXPECT_EQ(counter.week, c.week) << c.name;
    // Nothing has been counted since the restart, so a zero here was written back by the loading
    // itself.
    EXPECT_EQ(registry_value("StatRestart", "Counter7Day"), c.day) << c.name;
  }
}

TEST_F(StatCounters, AStampOfTheOldFormNeverMatches) {
  set_date(2026, 3, 10);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyA(HKEY_LOCAL_MACHINE,
                          "Software\\Quellor\\Harbelt Firewall\\Counters\\StatOldStamps", &key),
            ERROR_SUCCESS);
  // Day 68 of the year and the Sunday before it, as stamps used to be kept.
  const std::pair<const char*, DWORD> values[] = {{"Counter2Day", 9},
                                                  {"Counter2Week", 12},
                                                  {"Counter2StoredDay", 68},
                                                  {"Counter2StoredWeek", 66}};
  for (auto [name, value] : values)
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  test_view view("StatOldStamps");
  view.add_counter(2, "Allowed");
  view.load_counters();
  EXPECT_EQ(view.counters.first->data->day, 0u);
  EXPECT_EQ(view.counters.first->data->week, 0u);
  EXPECT_EQ(registry_value("StatOldStamps", "Counter2Week"), 0u);
}

// Both counters with id 3 use the same registry names, and a single call adds 2 to each of them.
// The one with id 4 stays at 0.
TEST_F(StatCounters, OneCallCountsEveryCounterOfTheIdAndResetStartsAllAgain) {
  set_date(2026, 3, 10);
  test_view view("StatTwins");
  view.add_counter(3, "First");
  view.add_counter(3, "Second");
  view.add_counter(4, "Other");
  view.load_counters();
  view.increment_counter(3, 2);
  // One place for each counter added above; the walk meets them in the order of adding.
  uint32_t sessions[3] = {};
  int i = 0;
  for (auto* n = view.counters.first; n; n = n->next) sessions[i++] = n->data->session;
  EXPECT_EQ(sessions[0], 2u);
  EXPECT_EQ(sessions[1], 2u);
  EXPECT_EQ(sessions[2], 0u);
  view.reset_counters();
  for (auto* n = view.counters.first; n; n = n->next) {
    EXPECT_EQ(n->data->session + n->data->day + n->data->week, 0u);
  }
  EXPECT_EQ(registry_value("StatTwins", "Counter3Day"), 0u);
  EXPECT_EQ(registry_value("StatTwins", "Counter3Week"), 0u);
}

TEST_F(StatCounters, TheHostWalksTheCountersAndSetsTheTimeSpan) {
  test_view view("StatWalk");
  view.add_counter(10, "Blocked attachments");
  view.add_counter(11, "");
  // The calls go through the interface, as a host makes them. The counters can be walked without
  // load_counters having run.
  stat_events_int& events = view;
  struct info_case {
    uint32_t mask;
    uint32_t size;
    const char* caption;
    uint32_t id;
  };
  // A part whose mask bit is missing stays as it was: the caption remains "untouched" or the id 0.
  // A size of 8 leaves room for the seven letters of "Blocked" and the zero.
  const info_case first_cases[] = {
      {counter_info_mask::caption | counter_info_mask::id, 64, "Blocked attachments", 10},
      {counter_info_mask::caption, 8, "Blocked", 0},  // cut to the buffer, ended by a zero
      {counter_info_mask::caption, 0, "untouched", 0},
      {counter_info_mask::id, 64, "untouched", 10},
  };
  void* first = events.get_first_counter();
  ASSERT_NE(first, nullptr);
  for (const info_case& c : first_cases) {
    char buffer[64];
    std::strcpy(buffer, "untouched");
    counter_info info{c.mask, buffer, c.size, 0};
    events.get_counter_info(first, &info);
    EXPECT_STREQ(buffer, c.caption) << c.size;
    EXPECT_EQ(info.id, c.id);
  }
  void* second = events.get_next_counter(first);
  // Starts as "x", so the empty string found afterwards proves that an empty caption is written
  // too.
  char buffer[16] = "x";
  counter_info info{counter_info_mask::caption, buffer, sizeof buffer, 0};
  events.get_counter_info(second, &info);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(events.get_next_counter(second), nullptr);
  events.set_time_span(2);
  EXPECT_EQ(events.get_time_span(), 2);
}

}  // namespace
