// Filterable columns: the filter each rule kind makes, message 202, the
// condition of a switched-on filter ("1=0" when it has none), saving,
// copies of lists, and the grid's list from "Fields".
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <memory>
#include <string>
#include <vector>

#include "filter_support.h"
#include "filters/datasize_filter.h"
#include "filters/date_time_filter.h"
#include "filters/list_filters.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// Makes filterable columns from rule kinds and checks what comes out of each: a filter or none, a
// condition, a saved text, or a copy in another list. Tests that build their own columns go
// through made(), load or set the filter's values, then read the result back from the column or
// from its filter. The list test starts from definitions in the ini file instead. One window owns
// the filters of a test, and the recorded message boxes show which bad kinds were reported.
class FilterFields : public LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    // Cleared first, so that a test counts and searches only the messages it caused itself.
    HbTestReset(HB_RESET_MESSAGE_BOXES | HB_RESET_DEBUG_OUTPUT);
    window = CreateWindowExA(0, "STATIC", "grid", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window);
    LogModule::TearDown();
  }
  // Each column made here has the same name and caption. A kind that makes no filter still gives a
  // column, whose get_filter() is null.
  std::unique_ptr<filter_field_info> made(const char* kind) {
    auto f = filter_column("fld_7_7", "Remote Port", kind);
    f->create_filter(window);
    return f;
  }
  HWND window = nullptr;
};

TEST_F(FilterFields, RuleKindsMakeTheirFilters) {
  struct kind_case {
    const char* kind;
    const char* type;  // null: no filter
  };
  // Blanks around a kind are ignored and the case of its letters counts. The lookup kind is found
  // inside a longer text, while "RULE_NUMBER 5" is not taken as RULE_NUMBER.
  const kind_case cases[] = {
      {"RULE_NUMBER", "Number Filter"},
      {"RULE_STRING", "String Filter"},
      {"RULE_NUMBER_LOOKUP", "Number Lookup Filter"},
      {"x RULE_NUMBER_LOOKUP<a.hfp>", "Number Lookup Filter"},
      {"RULE_IPADDR", "IP Address Filter"},
      {"RULE_DATETIME", "DateTime Filter"},
      {"RULE_PROCESS", "Process Filter"},
      {"RULE_DIRECTION", "Direction Filter"},
      {"RULE_STATE", "State Filter"},
      {"RULE_PORT", "Port Filter"},
      {"RULE_PROTOCOL", "Protocol Filter"},
      {"RULE_REASON", "Reason Filter"},
      {"RULE_TIMESPAN", "TimeSpan Filter"},
      {"  RULE_DATASIZE ", "DataSize Filter"},
      {"RULE_DATASPEED", "DataSpeed Filter"},
      {"RULE_FILENAME", "FileName Filter"},
      {"RULE_APP_EXT", "Application Extension Filter"},
      {"RULE_NUMBER 5", nullptr},
      {"rule_string", nullptr},
      {"", nullptr},
      {"  ", nullptr},
  };
  for (const kind_case& c : cases) {
    auto f = made(c.kind);
    if (!c.type) {
      EXPECT_EQ(f->get_filter(), nullptr) << c.kind;
      continue;
    }
    ASSERT_NE(f->get_filter(), nullptr) << c.kind;
    EXPECT_STREQ(f->get_filter()->get_type_name(), c.type);
  }
  // One message for each of the two unknown kinds and each lookup without a
  // module; none for the empty kinds.
  ASSERT_EQ(HbMessageBoxCount(), 4);
  // Index 3 is the last message: the two lookups come first, then "RULE_NUMBER 5", then
  // "rule_string".
  HB_MSGBOX_RECORD record{};
  ASSERT_TRUE(HbMessageBoxGet(3, &record));
  EXPECT_STREQ(record.caption, "Error");
  EXPECT_STREQ(record.text, "Cannot create rule 'rule_string' for field 'fld_7_7'");
}

// A switched-on filter that cannot say what it selects selects nothing.
TEST_F(FilterFields, ASwitchedOnFilterWithoutAConditionSelectsNothing) {
  auto number = made("RULE_NUMBER");
  number->load_filter("{Enable:=1}{Values_0:=80}");
  EXPECT_STREQ(number->get_sql_condition().c_str(), "fld_7_7=80");
  // Suspended differs from switched on without a condition: the column gives an empty text, not
  // "1=0", and save_filter refuses without touching the caller's string.
  number->get_filter()->set_enabled(rule_state::suspended);
  EXPECT_STREQ(number->get_sql_condition().c_str(), "");
  _string text("kept");
  EXPECT_FALSE(number->save_filter(text));
  EXPECT_STREQ(text.c_str(), "kept");

  auto extension = made("RULE_APP_EXT");
  static_cast<app_ext_filter*>(extension->get_filter())->values = {_string("No key's text")};
  auto period = made("RULE_DATETIME");
  period->load_filter("{LastTimeType:=1}{LastTimeValue:=0}");
  auto relation = made("RULE_DATASIZE");
  // Relation 7 is outside the relations 0 to 3 that the size filter is used with elsewhere.
  relation->load_filter("{Value:=5}{Relation:=7}");
  auto port = made("RULE_PORT");  // no protocol filter beside it
  port->load_filter("{Ports:=80}");
  auto huge = made("RULE_STRING");
  auto* strings = static_cast<string_filter*>(huge->get_filter());
  // 2000 values of 17 characters are 34000 characters before any quotes or separators, too long
  // for a condition to be given.
  for (int i = 0; i < 2000; ++i) strings->values.emplace_back("a value of twenty");
  // None of the texts loaded into these five sets Enable, so each filter is switched on here.
  for (auto* f : {extension.get(), period.get(), relation.get(), port.get(), huge.get()}) {
    f->get_filter()->set_enabled(rule_state::on);
    EXPECT_STREQ(f->get_sql_condition().c_str(), "1=0") << f->get_filter()->get_type_name();
  }
  // The five columns share the name fld_7_7, so this proves at least one report, not one for each.
  EXPECT_NE(std::string(HbDebugOutput())
                .find("[-] filter_field_info::get_sql_condition: no condition for column fld_7_7"),
            std::string::npos);
  _string saved_text;
  // Having no condition does not stop a switched-on filter from being saved.
  EXPECT_TRUE(period->save_filter(saved_text));
  EXPECT_EQ(std::string(saved_text.c_str()).substr(0, 11), "{Enable:=1}");
  // A column whose filter was never created has nothing to load into and answers false.
  EXPECT_FALSE(filter_field_info().load_filter("{Enable:=1}"));
}

TEST_F(FilterFields, ListsAreCopiedWithTheirSettings) {
  filter_field_list source, target;
  const char* kinds[] = {"RULE_NUMBER", "RULE_DATASIZE", "RULE_STRING"};
  // The three texts cover the states on, off and suspended, so a copy that kept only switched-on
  // filters would fail.
  const char* texts[] = {"{Enable:=1}{Values_0:=5}", "{Enable:=0}{Value:=9}{Value2:=-1}{Relation:=1}",
                         "{Enable:=2}{Values_0:=a}"};
  for (int i = 0; i < 3; ++i) {
    auto f = made(kinds[i]);
    f->set_key(std::to_string(i).c_str());
    f->set_table("conns");
    f->load_filter(texts[i]);
    // release() gives up the pointer, so the column outlives f and the list can keep it.
    source.add(f.release());
  }
  // This entry must be gone after the copy: a count of 3, not 4, shows that the target's old
  // content is replaced.
  target.add(made("RULE_NUMBER").release());
  copy_filter_field_list(source, target, window);
  ASSERT_EQ(target.count, 3);
  int i = 0;
  // The walk stops at the shorter list, which is why the count is asserted before it. Different
  // data pointers mean that editing a copy leaves the source alone.
  for (auto *s = source.first, *t = target.first; s && t; s = s->next, t = t->next, ++i) {
    EXPECT_NE(s->data, t->data);
    EXPECT_STREQ(t->data->get_key().c_str(), std::to_string(i).c_str());
    EXPECT_STREQ(t->data->get_table().c_str(), "conns");
    EXPECT_STREQ(t->data->get_caption().c_str(), "Remote Port");
    EXPECT_EQ(t->data->get_field_id(), 7);
    EXPECT_EQ(saved(*t->data->get_filter()), saved(*s->data->get_filter()));
  }
  // Compared with a literal, because the loop would also pass if source and copy had lost the same
  // setting.
  EXPECT_EQ(saved(*target.last->data->get_filter()), "{Enable:=2}{Values_0:=a}");
}

TEST_F(FilterFields, TheGridsListComesFromFields) {
  const std::string ini = ini_path();
  // An invisible column is still filterable. Left out are 3, which names no rule, 4, whose kind is
  // unknown, 5, which lacks the visibility item, and 6, which has no definition at all.
  const struct {
    const char* id;
    const char* definition;
  } fields[] = {
      {"1", "\"Port\", VISIBLE, 60, PORT, RULE_NUMBER"},
      {"2", "\"Hidden\", INVISIBLE, 60, LONG, RULE_STRING"},
      {"3", "\"No rule\", VISIBLE, 60, LONG"},
      {"4", "\"Unknown\", VISIBLE, 60, LONG, RULE_OTHER"},
      {"5", "\"Nothing defined\", 60, LONG, RULE_NUMBER"},
  };
  for (const auto& f : fields) WritePrivateProfileStringA("Fields", f.id, f.definition, ini.c_str());
  filter_field_list list;
  build_filter_field_list("conns",
                          {{1, "fld_1_7"}, {2, "fld_2_9"}, {3, "fld_3_7"}, {4, "fld_4_7"},
                           {5, "fld_5_7"}, {6, "fld_6_7"}},
                          window, list);
  ASSERT_EQ(list.count, 2);
  struct kept {
    const char* key;
    const char* column;
    const char* caption;
    const char* type;
  };
  const kept expected[] = {{"1", "fld_1_7", "Port", "Number Filter"},
                           {"2", "fld_2_9", "Hidden", "String Filter"}};
  auto* node = list.first;
  for (const kept& k : expected) {
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->data->get_key().c_str(), k.key);
    EXPECT_STREQ(node->data->get_column().c_str(), k.column);
    EXPECT_STREQ(node->data->get_alias().c_str(), k.column);
    EXPECT_STREQ(node->data->get_table().c_str(), "conns");
    EXPECT_STREQ(node->data->get_caption().c_str(), k.caption);
    EXPECT_STREQ(node->data->get_filter()->get_type_name(), k.type);
    node = node->next;
  }
  // Only the unknown kind of field 4 is reported; the other columns are dropped silently.
  EXPECT_EQ(HbMessageBoxCount(), 1);
}

}  // namespace
}  // namespace logtest
