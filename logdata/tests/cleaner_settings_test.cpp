// The cleaner's settings: defaults created by reading, clamping, boolean
// spellings, effective limits and the per-table overrides.
#include <string>

#include "cleaner/cleaner_settings.h"
#include "engine_fixture.h"
#include "hb_test.h"

namespace enginetest {
namespace {

using CleanerSettingsTest = Engine;

void read_every_key(cleaner_settings& s) {
  s.get_cleaner_mode();
  s.get_max_db_size(false);
  s.is_db_size_enabled();
  s.get_table_expired_time(false);
  s.is_expired_time_enabled();
  s.get_table_max_records(false);
  s.is_max_records_enabled();
  s.is_table_customize_enabled();
  s.is_compact_after_clean();
  s.is_show_alert();
  s.get_min_ask_interval();
  s.get_max_added_records();
}

TEST_F(CleanerSettingsTest, ReadingAnEmptyFileWritesEveryDefault) {
  cleaner_settings s;
  read_every_key(s);
  struct row {
    const char* key;
    const char* value;
  } rows[] = {{"CleanerMode", "1"},          {"MaxDBSize", "50"},         {"EnableDBSize", "yes"},
              {"TableExpiredTime", "604800"}, {"EnableExpiredTime", "yes"}, {"TableMaxRecords", "1000"},
              {"EnableMaxRecords", "no"},     {"EnableTableCustomize", "no"}, {"CompactAfterClean", "yes"},
              {"ShowAlert", "no"},            {"MinAskInterval", "600"},   {"MaxAddedRecords", "5000"}};
  for (const row& r : rows) EXPECT_EQ(ini("Cleaner", r.key), r.value) << r.key;
}

TEST_F(CleanerSettingsTest, IntegersAreClampedAndWrittenBack) {
  struct row {
    const char* key;
    const char* stored;
    int32_t read;
    const char* rewritten;
  } rows[] = {
      {"MaxDBSize", "2000", 1000, "1000"},
      {"MaxDBSize", "2", 5, "5"},
      {"MinAskInterval", "3", 10, "10"},
      // The interval's milliseconds must fit in 32 bits.
      {"MinAskInterval", "2147483647", 2147483, "2147483"},
      {"MaxAddedRecords", "50", 100, "100"},
      // Record and age limits stay within what the dialogs allow; 0 is "none".
      {"TableMaxRecords", "7", 1000, "1000"},
      {"TableMaxRecords", "-5", 1000, "1000"},
      {"TableMaxRecords", "20000000", 10000000, "10000000"},
      {"TableMaxRecords", "0", 0, "0"},
      {"TableMaxRecords", "250000", 250000, "250000"},
      {"TableExpiredTime", "60", 86400, "86400"},
      {"TableExpiredTime", "99999999", 366 * 86400, "31622400"},
  };
  for (const row& r : rows) {
    set_ini("Cleaner", r.key, r.stored);
    cleaner_settings s;
    int32_t value = 0;
    std::string key = r.key;
    if (key == "MaxDBSize") value = s.get_max_db_size(false);
    if (key == "MinAskInterval") value = s.get_min_ask_interval();
    if (key == "MaxAddedRecords") value = s.get_max_added_records();
    if (key == "TableMaxRecords") value = s.get_table_max_records(false);
    if (key == "TableExpiredTime") value = s.get_table_expired_time(false);
    EXPECT_EQ(value, r.read) << r.key << "=" << r.stored;
    EXPECT_EQ(ini("Cleaner", r.key), r.rewritten) << r.key << "=" << r.stored;
  }
}

TEST_F(CleanerSettingsTest, BooleansKeepTheirFamily) {
  struct row {
    const char* key;
    const char* stored;
    bool read;
    const char* rewritten;
  } rows[] = {
      {"EnableMaxRecords", "maybe", false, "no"}, {"EnableDBSize", "maybe", true, "yes"},
      {"EnableDBSize", "0", false, "0"},          {"EnableDBSize", "TRUE", true, "true"},
      {"EnableExpiredTime", "N", false, "n"},     {"CompactAfterClean", "", true, "yes"},
  };
  for (const row& r : rows) {
    set_ini("Cleaner", r.key, r.stored);
    cleaner_settings s;
    std::string key = r.key;
    bool value = key == "EnableMaxRecords"    ? s.is_max_records_enabled()
                 : key == "EnableDBSize"      ? s.is_db_size_enabled()
                 : key == "EnableExpiredTime" ? s.is_expired_time_enabled()
                                              : s.is_compact_after_clean();
    EXPECT_EQ(value, r.read) << r.key << "=" << r.stored;
    EXPECT_EQ(ini("Cleaner", r.key), r.rewritten) << r.key << "=" << r.stored;
  }
}

TEST_F(CleanerSettingsTest, EffectiveLimitsAreZeroWhenOffAndStayCached) {
  set_ini("Cleaner", "EnableExpiredTime", "no");
  set_ini("Cleaner", "TableExpiredTime", "172800");
  cleaner_settings s;
  EXPECT_EQ(s.get_table_expired_time(true), 0);
  EXPECT_EQ(s.get_table_expired_time(false), 0);  // the cache keeps the first read
  EXPECT_EQ(ini("Cleaner", "TableExpiredTime"), "172800");
  s.reset();
  EXPECT_EQ(s.get_table_expired_time(false), 172800);

  // Setters write the file only.
  s.set_expired_time(true, 259200);
  EXPECT_EQ(s.get_table_expired_time(false), 172800);
  EXPECT_EQ(ini("Cleaner", "EnableExpiredTime"), "yes");
  EXPECT_EQ(ini("Cleaner", "TableExpiredTime"), "259200");
  s.set_db_size(false, 77);
  EXPECT_EQ(ini("Cleaner", "MaxDBSize"), "<none>");
  EXPECT_EQ(ini("Cleaner", "EnableDBSize"), "no");
}

TEST_F(CleanerSettingsTest, TableOverrides) {
  struct row {
    const char* stored;  // null: no key
    int32_t records;
    bool records_on;
    double days;
    bool age_on;
    const char* rewritten;
  } rows[] = {
      {nullptr, 0, false, 7, true, "0, 0, 1, 604800"},
      {"1, 5000", 5000, true, 7, true, "1, 5000, 1, 604800"},
      {"1,5000,0,86400", 5000, true, 1, false, "1, 5000, 0, 86400"},
      {"0, 3, 1, 10", 1000, false, 1, true, "0, 1000, 1, 86400"},
      {"1, 0, 1, 0", 0, true, 0, true, "1, 0, 1, 0"},
  };
  for (const row& r : rows) {
    set_ini("TableCustomize", "conn", r.stored);
    cleaner_settings s;
    int32_t records = -1;
    bool records_on = false, age_on = false;
    double days = -1;
    ASSERT_TRUE(s.get_table_settings("conn", &records, &records_on, &days, &age_on));
    EXPECT_EQ(records, r.records) << (r.stored ? r.stored : "none");
    EXPECT_EQ(records_on, r.records_on) << (r.stored ? r.stored : "none");
    EXPECT_DOUBLE_EQ(days, r.days) << (r.stored ? r.stored : "none");
    EXPECT_EQ(age_on, r.age_on) << (r.stored ? r.stored : "none");
    EXPECT_EQ(ini("TableCustomize", "conn"), r.rewritten);
  }
  cleaner_settings s;
  EXPECT_FALSE(s.get_table_settings(nullptr, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(CleanerSettingsTest, TablesDifferingInCaseShareOneEntry) {
  set_ini("TableCustomize", "Conn", "1, 4000, 0, 86400");
  cleaner_settings s;
  int32_t records = 0;
  ASSERT_TRUE(s.get_table_settings("Conn", &records, nullptr, nullptr, nullptr));
  EXPECT_EQ(records, 4000);
  set_ini("TableCustomize", "Conn", "1, 9000, 0, 86400");
  ASSERT_TRUE(s.get_table_settings("CONN", &records, nullptr, nullptr, nullptr));
  EXPECT_EQ(records, 4000);
  EXPECT_EQ(ini("TableCustomize", "CONN"), "1, 9000, 0, 86400");  // the file was not read again
}

}  // namespace
}  // namespace enginetest
