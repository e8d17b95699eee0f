// The date and time, direction, state, size, speed and time span filters:
// value texts, conditions, saved texts and what loading makes of them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "filter_support.h"
#include "filters/datasize_filter.h"
#include "filters/date_time_filter.h"
#include "filters/direction_filter.h"
#include "filters/time_units.h"
#include "log_fixture.h"

namespace logtest {
namespace {

using ValueFilters = LogModule;

// A date number as the platform writes it for the user's locale.
std::string date_text_of(double date) {
  // VarBstrFromDate allocates the string and the caller owns it, so the characters are copied out
  // before SysFreeString. A refused date returns early with a marker text, which makes a
  // comparison fail visibly instead of matching an empty text.
  BSTR text = nullptr;
  if (FAILED(VarBstrFromDate(date, LOCALE_USER_DEFAULT, 0, &text)) || !text) return "<failed>";
  std::string out;
  // Only the low byte of each UTF-16 unit is kept, which is enough for ASCII digits and
  // separators.
  for (UINT i = 0; i < SysStringLen(text); ++i) out.push_back(static_cast<char>(text[i]));
  SysFreeString(text);
  return out;
}

// One row for a period that ends now: the amount, the unit number, and the value text and
// condition expected for the pair.
struct last_case {
  double value;
  int32_t type;
  const char* text;
  const char* condition;
};

// Date numbers count days, so each amount is turned into days: 90 minutes is 90/1440 = 0.0625, the
// same as 1.5 hours, and 2 weeks is 14. A negative amount reads as 0 in the text but keeps its
// sign in the condition: -2 seconds is -2/86400, about -0.000023. Unit 5 ignores the amount and
// compares calendar days, while units outside 0 to 5 give "Undefined" and no condition.
TEST_F(ValueFilters, PeriodsEndingNow) {
  filtered_column<date_time_filter> column;
  const last_case cases[] = {
      {3, 3, "last 3 days", "c > (Now() - CDate(3.000000)) and c <= Now()"},
      {90, 1, "last 90 minutes", "c > (Now() - CDate(0.062500)) and c <= Now()"},
      {1, 2, "last 1 hour", "c > (Now() - CDate(0.041667)) and c <= Now()"},
      {1.5, 2, "last 1.5 hours", "c > (Now() - CDate(0.062500)) and c <= Now()"},
      {2, 4, "last 2 weeks", "c > (Now() - CDate(14.000000)) and c <= Now()"},
      {0, 0, "last 0 seconds", ""},
      {-2, 0, "last 0 seconds", "c > (Now() - CDate(-0.000023)) and c <= Now()"},
      {4, 5, "today", "c <> null and DateValue(c) = DateValue(Now())"},
      {4, 6, "Undefined", ""},
      {4, -1, "Undefined", ""},
  };
  for (const last_case& c : cases) {
    // One filter serves all rows, so both fields are set each time and nothing carries over from
    // the row before.
    column->last_time_value = c.value;
    column->last_time_type = c.type;
    EXPECT_EQ(value_text(*column.filter), c.text) << c.value << " " << c.type;
    EXPECT_EQ(condition(*column.filter), c.condition) << c.value << " " << c.type;
  }
  // A newly made filter must report no values, whatever the rows above left in theirs.
  EXPECT_FALSE(filtered_column<date_time_filter>()->has_values());
}

// A fixed period's bounds are written so that records stamped at either
// boundary second are inside: 12:00:01 is 38547.5000115741.
TEST_F(ValueFilters, FixedPeriods) {
  filtered_column<date_time_filter> column;
  // The from and to fields take effect only with this flag off; otherwise the filter describes a
  // period ending now.
  column->use_last_time = false;
  column->from = {2005, 7, 14, 12, 0, 1};
  column->to = {2005, 7, 14, 12, 0, 1};
  // With six decimals, plain rounding turns .5000115741 into .500012. As a lower bound that would
  // shut out a record stamped exactly at that second, so the lower bound ends in 11 and the upper
  // one in 12.
  EXPECT_EQ(condition(*column.filter), " c >= 38547.500011 and c <= 38547.500012 ");
  EXPECT_EQ(value_text(*column.filter), "from " + date_text_of(38547.5000115741) +
                                            " to " + date_text_of(38547.5000115741));
  column->from = {2005, 7, 14, 0, 0, 0};
  column->to = {2005, 7, 15, 0, 0, 0};
  // Midnight is a whole date number, so both bounds come out exact and need no widening.
  EXPECT_EQ(condition(*column.filter), " c >= 38547.000000 and c <= 38548.000000 ");
  // This test never sets the last-time type and value, so the text shows their starting values, -1
  // and 0. Date parts are saved without leading zeros.
  EXPECT_EQ(saved(*column.filter),
            "{Enable:=0}{UseLastTime:=false}{LastTimeType:=-1}{LastTimeValue:=0.000000}"
            "{FromTime:=2005.7.14.0.0.0}{ToTime:=2005.7.15.0.0.0}");
  // One unusable end is enough to make the whole period undefined, although the start is still a
  // valid date.
  column->to.year = 0;
  EXPECT_FALSE(column->has_values());
  EXPECT_EQ(condition(*column.filter), "");
  EXPECT_EQ(value_text(*column.filter), "Undefined");
}

// Loading replaces the whole state: a key absent from the text goes back to its default instead of
// keeping the earlier value. The third row has no type or amount, so it must show -1 and 0 and not
// the 3 and 2.5 loaded just before.
TEST_F(ValueFilters, DateTimeLoading) {
  filtered_column<date_time_filter> column;
  struct load_case {
    const char* text;
    bool use_last;
    int32_t type;
    double value;
    date_time_parts from;
  };
  // Date parts are filled in order and missing ones are 0. In "..2005..7.x.9.1.2.3" the empty
  // pieces are skipped, x counts as 0 for the day, 9, 1 and 2 become the time, and the seventh
  // piece is dropped. Amounts that are not finite load as 0.
  const load_case cases[] = {
      {"", true, -1, 0, {}},
      {"{UseLastTime:=true}{LastTimeType:=3}{LastTimeValue:=2.500000}", true, 3, 2.5, {}},
      {"{UseLastTime:=false}{FromTime:=2005.7.14.0.0.0}", false, -1, 0, {2005, 7, 14, 0, 0, 0}},
      {"{FromTime:=2005.7}", true, -1, 0, {2005, 7, 0, 0, 0, 0}},
      {"{FromTime:=..2005..7.x.9.1.2.3}", true, -1, 0, {2005, 7, 0, 9, 1, 2}},
      {"{LastTimeValue:=nan}", true, -1, 0, {}},
      {"{LastTimeValue:=-inf}", true, -1, 0, {}},
  };
  for (const load_case& c : cases) {
    // Filled with ones so that a part the load fails to reset shows up as 1 instead of passing as
    // 0.
    column->from = {1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(column->load_text(c.text));
    EXPECT_EQ(column->use_last_time, c.use_last) << c.text;
    EXPECT_EQ(column->last_time_type, c.type) << c.text;
    EXPECT_EQ(column->last_time_value, c.value) << c.text;
    const date_time_parts& f = column->from;
    // The extra parentheses keep the commas inside the braces from being taken as macro argument
    // separators.
    EXPECT_EQ((std::vector<int>{f.year, f.month, f.day, f.hour, f.minute, f.second}),
              (std::vector<int>{c.from.year, c.from.month, c.from.day, c.from.hour, c.from.minute,
                                c.from.second}))
        << c.text;
  }
  // A moment the date conversion refuses is the number 0.
  EXPECT_EQ(variant_date(2005, 7, 0, 0, 0, 0), 0);
  // Day 0 of the date number is 30 December 1899, so noon on that day is half a day.
  EXPECT_DOUBLE_EQ(variant_date(1899, 12, 30, 12, 0, 0), 0.5);
}

// The singular is used for exactly 1, so 0.5 and 1.5 take the plural. Amounts below zero are shown
// as 0, unit 5 ignores its amount, and an unknown unit gives an empty text here, where the filter
// itself says "Undefined".
TEST_F(ValueFilters, PeriodTexts) {
  struct period_case {
    double value;
    int32_t unit;
    const char* text;
  };
  const period_case cases[] = {
      {1, 0, "1 second"},    {2, 0, "2 seconds"}, {1.5, 2, "1.5 hours"}, {1, 4, "1 week"},
      {-3, 3, "0 days"},     {0.5, 3, "0.5 days"}, {7, 5, "today"},      {1, 6, ""},
  };
  for (const period_case& c : cases) {
    const time_period period{c.value, c.unit};
    EXPECT_STREQ(format_period(&period).c_str(), c.text);
  }
  EXPECT_STREQ(format_period(nullptr).c_str(), "");
}

// Both filters share three flags and one condition and differ in their words. Flag n selects
// remainder n of the column modulo 4, and several flags are joined with "or". Capitalised
// "Undefined" means that no flag is set, while "undefined" is the name of the first choice.
TEST_F(ValueFilters, DirectionsAndStates) {
  filtered_column<direction_filter> direction;
  filtered_column<state_filter> state;
  struct choice_case {
    bool v0, v1, v2;
    const char* direction_text;
    const char* state_text;
    const char* condition;
  };
  const choice_case cases[] = {
      {false, false, false, "Undefined", "Undefined", ""},
      {true, false, false, "undefined", "undefined", "c mod 4 = 0"},
      {false, true, true, "inbound, outbound", "listen, connected", "c mod 4 = 1 or c mod 4 = 2"},
      {false, false, true, "outbound", "connected", "c mod 4 = 2"},
      {true, true, true, "undefined, inbound, outbound", "undefined, listen, connected",
       "c mod 4 = 0 or c mod 4 = 1 or c mod 4 = 2"},
  };
  for (const choice_case& c : cases) {
    // The cast gives both list elements the same pointer type, which the braced list needs.
    for (direction_filter* f : {direction.filter, static_cast<direction_filter*>(state.filter)}) {
      f->value0 = c.v0;
      f->value1 = c.v1;
      f->value2 = c.v2;
      EXPECT_EQ(f->has_values(), c.v0 || c.v1 || c.v2);
      EXPECT_EQ(condition(*f), c.condition);
    }
    EXPECT_EQ(value_text(*direction.filter), c.direction_text);
    EXPECT_EQ(value_text(*state.filter), c.state_text);
  }
  // The flags are still those of the last row, where all three were set.
  EXPECT_EQ(saved(*state.filter), "{Enable:=0}{Value0:=true}{Value1:=true}{Value2:=true}");
  // Keys missing from the text clear their flags, so only the middle choice survives the load.
  state->load_text("{Value1:=true}");
  EXPECT_EQ(condition(*state.filter), "c mod 4 = 1");
  EXPECT_STREQ(state->get_type_name(), "State Filter");
  EXPECT_STREQ(direction->get_type_name(), "Direction Filter");
}

// One row is run through all three filters. Relation 0 is approximately equal, 1 greater, 2 less
// and 3 between.
struct size_case {
  int32_t value, value2, relation;
  const char* percent;  // "BytesAproxPercent"; null: absent
  const char* size_text;
  const char* size_condition;
  const char* span_condition;
};

TEST_F(ValueFilters, SizesSpeedsAndSpans) {
  filtered_column<datasize_filter> size;
  filtered_column<dataspeed_filter> speed;
  filtered_column<timespan_filter> span;
  // Sizes are multiplied by 1000 and spans are minutes divided by 1440. Without a setting the
  // margin is 20 percent: 100 gives 80000 to 120000 bytes, or 80/1440 = 0.055556 to 120/1440 =
  // 0.083333 days. A margin of 0 or less leaves both bounds equal. For 2000000 the upper size
  // bound would be 2400000000 and is held to 2147483647, while the span bounds are not limited.
  const size_case cases[] = {
      {100, 0, 0, nullptr, "equals (approx.) 100 KB", "c >=80000 and c <= 120000",
       "c >=0.055556 and c <= 0.083333"},
      {60, 0, 0, "0", "equals (approx.) 60 KB", "c >=60000 and c <= 60000",
       "c >=0.041667 and c <= 0.041667"},
      {60, 0, 0, "-5", "equals (approx.) 60 KB", "c >=60000 and c <= 60000",
       "c >=0.041667 and c <= 0.041667"},
      {5, -1, 1, nullptr, "greater than 5 KB", "c >=5000", "c >=0.003472"},
      {30, -1, 2, nullptr, "less than 30 Kb", "c <=30000", "c <=0.020833"},
      {10, 20, 3, nullptr, "between 10 and 20 KB", "c >=10000 and c <= 20000",
       "c >=0.006944 and c <= 0.013889"},
      {10, -1, 3, nullptr, "between 10 and -1 KB", "c >=10000 and c <= -1000",
       "c >=0.006944 and c <= -0.000694"},
      {100, -1, 0, nullptr, "Undefined", "", ""},
      {-1, 5, 1, nullptr, "Undefined", "", ""},
      {10, 0, 4, nullptr, "", "", ""},
      // Past 32 bits: computed in 64 bits, the bounds held to the column's range.
      {107375, 0, 0, nullptr, "equals (approx.) 107375 KB", "c >=85900000 and c <= 128850000",
       "c >=59.652778 and c <= 89.479167"},
      {2000000, 0, 0, nullptr, "equals (approx.) 2000000 KB",
       "c >=1600000000 and c <= 2147483647", "c >=1111.111111 and c <= 1666.666667"},
      {3000000, -1, 1, nullptr, "greater than 3000000 KB", "c >=2147483647", "c >=2083.333333"},
  };
  for (const size_case& c : cases) {
    // The margin is set again for each row, so a row with null is not affected by the "0" or "-5"
    // of an earlier one.
    set_setting("BytesAproxPercent", c.percent);
    for (datasize_filter* f : {size.filter, static_cast<datasize_filter*>(speed.filter),
                               static_cast<datasize_filter*>(span.filter)}) {
      f->value = c.value;
      f->value2 = c.value2;
      f->relation = c.relation;
    }
    EXPECT_EQ(value_text(*size.filter), c.size_text) << c.value;
    EXPECT_EQ(condition(*size.filter), c.size_condition) << c.value;
    EXPECT_EQ(condition(*speed.filter), c.size_condition) << c.value;
    EXPECT_EQ(condition(*span.filter), c.span_condition) << c.value;
  }
  speed->relation = 3;
  speed->value = 10;
  speed->value2 = 20;
  EXPECT_EQ(value_text(*speed.filter), "between 10 and 20 Kb/s");
  span->relation = 0;
  // Value and Value2 are still those of the last row; only the relation was changed.
  EXPECT_EQ(saved(*span.filter), "{Enable:=0}{Value:=3000000}{Value2:=-1}{Relation:=0}");
  EXPECT_TRUE(span->load_text("{Value:=7}{Relation:=3}"));
  EXPECT_EQ((std::vector<int32_t>{span->value, span->value2, span->relation}),
            (std::vector<int32_t>{7, -1, 3}));
  EXPECT_TRUE(span->has_values());
  // The same amount without a relation is no longer a usable filter.
  EXPECT_TRUE(span->load_text("{Value:=7}"));
  EXPECT_FALSE(span->has_values());
  struct id_case {
    datasize_filter* filter;
    const char* type;
    UINT title, between;
  };
  // The calls go through the base pointer, so each derived filter must answer with its own type
  // name and text ids. The ids are written as numbers, so a changed id fails here.
  for (const id_case& c : {id_case{size.filter, "DataSize Filter", 46500, 46603},
                           id_case{speed.filter, "DataSpeed Filter", 46503, 46607},
                           id_case{span.filter, "TimeSpan Filter", 46506, 46611}}) {
    EXPECT_STREQ(c.filter->get_type_name(), c.type);
    EXPECT_EQ(c.filter->get_title_id(), c.title);
    EXPECT_EQ(c.filter->get_between_text_id(), c.between);
  }
}

}  // namespace
}  // namespace logtest
