// Display options of the typed fields: reading, writing back in the form found, and the short date
// of today.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <windows.h>

#include "fields/field_options.h"
#include "fields/scalar_fields.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// What "ShowShortTodayDate" reads as and how it is written back.
TEST_F(LogModule, ShortTodayDateSpellings) {
  struct spelling {
    const char* stored;  // null: the key is missing
    bool value;
    const char* written;
  } cases[] = {
      {nullptr, true, "yes"},    {"", true, "yes"},    {"TRUE", true, "true"},
      {"maybe", true, "yes"},    {"0", false, "0"},    {"1", true, "1"},
      {"No", false, "no"},       {"N", false, "n"},    {"y", true, "y"},
      {"False", false, "false"}, {"YES", true, "yes"},
  };
  for (const auto& c : cases) {
    set_setting("ShowShortTodayDate", c.stored);
    EXPECT_EQ(read_option_flag("ShowShortTodayDate", true), c.value)
        << (c.stored ? c.stored : "(missing)");
    EXPECT_EQ(setting("ShowShortTodayDate"), c.written) << (c.stored ? c.stored : "(missing)");
  }
}

// A default of false reads the same spellings the other way.
TEST_F(LogModule, FlagDefaultsApplyToUnknownTexts) {
  set_setting("ShowRawAppExtesion", "perhaps");
  EXPECT_FALSE(read_option_flag("ShowRawAppExtesion", false));
  EXPECT_EQ(setting("ShowRawAppExtesion"), "no");
}

// Text options are written back as they were found, missing ones as the
// default.
TEST_F(LogModule, TextOptionsAreWrittenBack) {
  EXPECT_STREQ(read_option_text("SizeUnit", "auto").c_str(), "auto");
  EXPECT_EQ(setting("SizeUnit"), "auto");
  set_setting("SizeUnit", "KByte");
  EXPECT_STREQ(read_option_text("SizeUnit", "auto").c_str(), "KByte");
  EXPECT_EQ(setting("SizeUnit"), "KByte");
}

double now_as_date() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  double date = 0;
  SystemTimeToVariantTime(&now, &date);
  return date;
}

std::string date_text(double date, ULONG flags) {
  BSTR text = nullptr;
  VarBstrFromDate(date, LOCALE_USER_DEFAULT, flags, &text);
  char out[128] = {};
  WideCharToMultiByte(CP_ACP, 0, text, -1, out, sizeof out, nullptr, nullptr);
  SysFreeString(text);
  return out;
}

// Today's dates read as the time alone while "ShowShortTodayDate" is yes;
// yesterday's always read with their date.
TEST_F(LogModule, TodayReadsAsTheTimeWhenAsked) {
  const double today = std::trunc(now_as_date()) + 0.25;
  const double yesterday = today - 1;
  for (const char* option : {"yes", "no"}) {
    set_setting("ShowShortTodayDate", option);
    owned_field f("TEXT_DATETIME");
    f.field->load_options();
    value_request now(bytes_of_value(today), value_mode::cell);
    ASSERT_TRUE(f.field->format_value(&now.request));
    EXPECT_EQ(now.text(), date_text(today, std::string(option) == "yes" ? VAR_TIMEVALUEONLY : 0))
        << option;
    value_request before(bytes_of_value(yesterday), value_mode::cell);
    ASSERT_TRUE(f.field->format_value(&before.request));
    EXPECT_EQ(before.text(), date_text(yesterday, 0)) << option;
  }
}

}  // namespace
}  // namespace logtest
