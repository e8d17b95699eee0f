// The cleaner's settings: section "Cleaner" of "hb_data.ini" and the
// per-table overrides of section "TableCustomize". Keys are read lazily,
// kept, and written back clamped at once, so reading creates them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

// The ranges the cleanup dialogs allow; values outside them could make a
// single analysis delete (nearly) every record.
namespace cleaner_limits {
constexpr int32_t min_records = 1000;
constexpr int32_t max_records = 10000000;
constexpr int32_t min_age_seconds = 86400;
constexpr int32_t max_age_seconds = 366 * 86400;
constexpr int32_t min_db_size = 5;
constexpr int32_t max_db_size = 1000;
constexpr int32_t min_ask_interval = 10;
// The interval is used in milliseconds as a 32-bit number.
constexpr int32_t max_ask_interval = INT32_MAX / 1000;
constexpr int32_t min_added_records = 100;
}  // namespace cleaner_limits

// A record limit: 0 (none) stays 0, anything else lies in the allowed range.
int32_t clamp_record_limit(int32_t records);
// An age limit in seconds, likewise.
int32_t clamp_age_limit(int32_t seconds);

struct table_cleaner_cache {
  int32_t max_records = 0;
  bool max_records_enabled = false;
  double max_age_days = 0;
  bool max_age_enabled = false;
};

class cleaner_settings {
 public:
  void reset();

  int32_t get_cleaner_mode();
  void set_cleaner_mode(int32_t mode);
  // effective: 0 when the limit's enable key is off (on the read that fills
  // the cache; the cache keeps it until reset).
  int32_t get_max_db_size(bool effective);
  bool is_db_size_enabled();
  void set_db_size(bool enabled, int32_t megabytes);
  int32_t get_table_expired_time(bool effective);
  bool is_expired_time_enabled();
  void set_expired_time(bool enabled, int32_t seconds);
  int32_t get_table_max_records(bool effective);
  bool is_max_records_enabled();
  void set_max_records(bool enabled, int32_t count);
  bool is_table_customize_enabled();
  void set_table_customize(bool enabled);
  bool is_compact_after_clean();
  void set_compact_after_clean(bool compact);
  bool is_show_alert();
  void set_show_alert(bool show);
  int32_t get_min_ask_interval();
  int32_t get_max_added_records();

  // False only for a null table; each out-argument may be null.
  bool get_table_settings(const char* table, int32_t* max_records, bool* max_records_enabled, double* max_age_days,
                          bool* max_age_enabled);
  void write_table_settings(const char* table, int32_t max_records, bool max_records_enabled, double max_age_days,
                            bool max_age_enabled);

 private:
  struct nocase_less {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  int32_t cleaner_mode = -1;
  int32_t max_db_size = -1;
  int32_t table_expired_time = -1;
  int32_t table_max_records = -1;
  int32_t table_customize = -1;
  int32_t min_ask_interval = -1;
  int32_t max_added_records = -1;
  std::map<std::string, table_cleaner_cache, nocase_less> override_cache;
};
