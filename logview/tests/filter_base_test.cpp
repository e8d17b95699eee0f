// The filter base: description lines over a site, saving and loading
// through the bag, and conditions against the caller's capacity.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_support.h"
#include "filters/list_filters.h"
#include "log_fixture.h"

namespace logtest {
namespace {

using FilterBase = LogModule;

// A rule's lines: the first switched-on filter says "Where", every other
// one "   and Where", switched on or not; none switched on: all empty.
TEST_F(FilterBase, DescriptionLinesFollowTheFirstSwitchedOnFilter) {
  filtered_column<number_filter> address("a", "Remote Address");
  filtered_column<number_filter> port("p", "Remote Port");
  filtered_column<number_filter> off("o", "Local Port");
  fake_site site;
  site.entries = {off.filter, nullptr, address.filter, port.filter};
  for (base_filter* f : {off.filter, address.filter, port.filter}) f->set_site(&site);

  EXPECT_STREQ(address->get_description_line(0), "");
  EXPECT_STREQ(off->get_description_line(0), "");

  address->set_enabled(rule_state::on);
  port->set_enabled(rule_state::on);
  struct line_case {
    base_filter* filter;
    const char* line;
  };
  const line_case lines[] = {
      {address.filter, "Where the Remote Address is "},
      {port.filter, "   and Where the Remote Port is "},
      {off.filter, "   and Where the Local Port is "},
  };
  for (const line_case& c : lines) EXPECT_STREQ(c.filter->get_description_line(0), c.line);
  EXPECT_EQ(address->get_description_line(1), nullptr);
  EXPECT_EQ(address->get_line_count(), 1);
  EXPECT_TRUE(address->is_rule_ok());
  EXPECT_EQ(address->get_kind(), 1);

  // A suspended filter is not switched on.
  address->set_enabled(rule_state::suspended);
  EXPECT_STREQ(port->get_description_line(0), "Where the Remote Port is ");
  // Without a site the line is empty.
  port->set_site(nullptr);
  EXPECT_STREQ(port->get_description_line(0), "");
  EXPECT_STREQ(port->get_description(0), "Undefined");
  EXPECT_EQ(port->marked, 0);
  EXPECT_EQ(port->conjunction, 0);
}

TEST_F(FilterBase, SavesEnableFirstAndLoadsOverTheOldSettings) {
  filtered_column<number_filter> column;
  column->values = {-1, 7};
  EXPECT_EQ(saved(*column.filter), "{Enable:=0}{Values_0:=-1}{Values_1:=7}");
  column->set_enabled(rule_state::suspended);
  EXPECT_EQ(saved(*column.filter), "{Enable:=2}{Values_0:=-1}{Values_1:=7}");

  EXPECT_TRUE(column->load_text("{Enable:=1}{Values_0:=5}"));
  EXPECT_EQ(column->is_enabled(), 1);
  EXPECT_EQ(column->values, std::vector<int32_t>{5});
  EXPECT_TRUE(column->load_text(""));
  EXPECT_EQ(column->is_enabled(), 0);
  EXPECT_TRUE(column->values.empty());
  column->values = {3};
  EXPECT_FALSE(column->load_text(nullptr));
  EXPECT_EQ(column->values, std::vector<int32_t>{3});
}

// A text or condition is copied only when it is shorter than the capacity;
// otherwise the buffer is left as it was.
TEST_F(FilterBase, CopiesOnlyWhatFitsWithItsEnd) {
  filtered_column<number_filter> column;
  column->values = {80};
  const std::string text = "{Enable:=0}{Values_0:=80}";
  const std::string sql = "c=80";
  struct fit_case {
    bool sql;
    int extra;  // capacity - length
    bool fits;
  };
  for (const fit_case& c : {fit_case{false, 0, false}, fit_case{false, 1, true},
                            fit_case{true, 0, false}, fit_case{true, 1, true}}) {
    const std::string& expected = c.sql ? sql : text;
    std::vector<char> buffer(expected.size() + 8, '#');
    const int capacity = static_cast<int>(expected.size()) + c.extra;
    const bool ok = c.sql ? column->get_sql("other", buffer.data(), capacity)
                          : column->save_text(buffer.data(), capacity);
    EXPECT_EQ(ok, c.fits);
    if (c.fits) {
      EXPECT_STREQ(buffer.data(), expected.c_str());
    } else {
      EXPECT_EQ(buffer[0], '#');
    }
  }
}

}  // namespace
}  // namespace logtest
