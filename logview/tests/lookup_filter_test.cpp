// The number lookup filter over test plug-in modules: binding, message 203,
// names, values, and the module's life.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "filter_support.h"
#include "filters/number_lookup_filter.h"
#include "hb_test.h"
#include "log_fixture.h"

namespace logtest {
namespace {

class LookupFilter : public LogModule {
 protected:
  void SetUp() override {
    LogModule::SetUp();
    HbTestReset(HB_RESET_MESSAGE_BOXES);
    for (const char* name : {"hb_test_lookup.hfp", "hb_test_nolookup.hfp"})
      std::filesystem::copy_file(hbtest::test_dir() + "/" + name, folder + name);
    window = CreateWindowExA(0, "STATIC", "grid", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                             nullptr, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window);
    LogModule::TearDown();
  }
  std::unique_ptr<filter_field_info> column(const char* token) {
    auto f = filter_column("fld_23005_6", "Event", token, 23005);
    f->set_filter(std::make_unique<number_lookup_filter>(f.get(), window));
    return f;
  }
  static number_lookup_filter* filter_of(const std::unique_ptr<filter_field_info>& f) {
    return static_cast<number_lookup_filter*>(f->get_filter());
  }
  std::string message(int index) {
    HB_MSGBOX_RECORD record{};
    if (!HbMessageBoxGet(index, &record)) return "<none>";
    return std::string(record.caption) + ": " + record.text;
  }
  HWND window = nullptr;
};

TEST_F(LookupFilter, NamesComeFromThePlugin) {
  auto f = column("RULE_NUMBER_LOOKUP<hb_test_lookup.hfp>");
  number_lookup_filter* filter = filter_of(f);
  EXPECT_EQ(HbMessageBoxCount(), 0);
  ASSERT_NE(filter->get_lookup(), nullptr);
  // A name list without values is not enough: it would pass every row.
  EXPECT_FALSE(filter->has_values());
  EXPECT_EQ(value_text(*filter), "Undefined");
  EXPECT_EQ(condition(*filter), "");
  filter->values = {3, 7};
  EXPECT_TRUE(filter->has_values());
  EXPECT_EQ(value_text(*filter), "Blocked, ");
  filter->values = {23001, 23002};
  EXPECT_EQ(condition(*filter), "fld_23005_6=23001 or fld_23005_6=23002");
  EXPECT_EQ(value_text(*filter), "Quarantined, Renamed");
  // A name that fills the buffer is ended at its last byte.
  EXPECT_EQ(std::string(filter->name_of(9).c_str()), std::string(1023, 'n'));
  EXPECT_EQ(saved(*filter), "{Enable:=0}{Value0:=23001}{Value1:=23002}");
  EXPECT_TRUE(filter->load_text("{Value0:=5}{Value1:=-1}{Value2:=9}"));
  EXPECT_EQ(filter->values, std::vector<int32_t>{5});
  EXPECT_STREQ(filter->get_type_name(), "Number Lookup Filter");
  // The module stays loaded while a filter uses it, and goes with the last.
  const std::string path = folder + "hb_test_lookup.hfp";
  auto second = column("RULE_NUMBER_LOOKUP <hb_test_lookup.hfp> more");
  EXPECT_NE(filter_of(second)->get_lookup(), nullptr);
  f.reset();
  EXPECT_NE(GetModuleHandleA(path.c_str()), nullptr);
  second.reset();
  EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr);
}

// Each filter that gets no name list says so once; it still keeps, saves
// and compares its numbers.
TEST_F(LookupFilter, WithoutANameListTheFilterSaysSoOnce) {
  const std::string token_error = "Error: Invalid rule parameters '";
  struct bind_case {
    const char* token;
  };
  const bind_case cases[] = {
      {"RULE_NUMBER_LOOKUP"},
      {"RULE_NUMBER_LOOKUP<hb_test_nolookup.hfp>"},
      {"RULE_NUMBER_LOOKUP<missing.hfp>"},
      {"RULE_NUMBER_LOOKUP<../hb_test_lookup.hfp>"},
      {"RULE_NUMBER_LOOKUP>hb_test_lookup.hfp<"},
  };
  int shown = 0;
  for (const bind_case& c : cases) {
    auto f = column(c.token);
    EXPECT_EQ(HbMessageBoxCount(), ++shown) << c.token;
    EXPECT_EQ(message(shown - 1),
              token_error + c.token + "' for field 'fld_23005_6'");
    number_lookup_filter* filter = filter_of(f);
    EXPECT_EQ(filter->get_lookup(), nullptr);
    filter->values = {5};
    EXPECT_FALSE(filter->has_values());
    EXPECT_EQ(value_text(*filter), "Undefined");
    EXPECT_EQ(condition(*filter), "fld_23005_6=5");
  }
}

}  // namespace
}  // namespace logtest
