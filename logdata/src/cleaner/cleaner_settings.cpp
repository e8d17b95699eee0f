// The cleaner's settings in "hb_data.ini", read, clamped and written back.
#include "cleaner/cleaner_settings.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/string.h"
#include "module/engine_ini.h"

namespace {
constexpr const char* section = "Cleaner";
constexpr const char* customize_section = "TableCustomize";

// The longest value, "-2147483648", takes 11 characters and a terminator, so 16 bytes hold every
// int32_t.
void write_int(const char* sec, const char* key, int32_t value) {
  char text[16];
  snprintf_z(text, sizeof text, "%d", value);
  ini_write_string(sec, key, text);
}

// Writes the clamped value back even when it did not change, so a missing key appears in the file
// with its default. With the range 5 to 1000, a stored 3 is returned and saved as 5.
int32_t read_int(const char* key, int32_t def, int32_t low, int32_t high) {
  int32_t value = std::clamp(static_cast<int32_t>(ini_read_int(section, key, def)), low, high);
  write_int(section, key, value);
  return value;
}

// Takes a clamp function instead of a range because 0 means no limit here; a plain range would
// lift it to the minimum.
int32_t read_limit(const char* key, int32_t def, int32_t (*clamp)(int32_t)) {
  int32_t value = clamp(ini_read_int(section, key, def));
  write_int(section, key, value);
  return value;
}

// The next field of "%d, %d, %d, %d" (leading blanks skipped, stops at the
// first non-digit); false once the fields run out.
bool next_field(const char*& cursor, int32_t* value) {
  // The cursor is null after a field that no comma followed, so the call after the last field ends
  // here.
  if (!cursor) return false;
  const char* start = cursor;
  while (*start == ' ' || *start == '\t') ++start;
  // An empty field ends the parse like the end of the text, with value and cursor untouched: "1, ,
  // 1" yields only the first 1.
  if (*start == '\0' || *start == ',') return false;
  *value = static_cast<int32_t>(std::strtol(start, nullptr, 10));
  const char* comma = std::strchr(cursor, ',');
  cursor = comma ? comma + 1 : nullptr;
  return true;
}
}  // namespace

int32_t clamp_record_limit(int32_t records) {
  // Tested before the clamp, which would turn "no limit" into 1000 records. Negative numbers do
  // become 1000.
  if (records == 0) return 0;
  return std::clamp(records, cleaner_limits::min_records, cleaner_limits::max_records);
}

int32_t clamp_age_limit(int32_t seconds) {
  if (seconds == 0) return 0;
  return std::clamp(seconds, cleaner_limits::min_age_seconds, cleaner_limits::max_age_seconds);
}

bool cleaner_settings::nocase_less::operator()(const std::string& a, const std::string& b) const {
  // Table names differing only in case share one cache entry.
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void cleaner_settings::reset() {
  // -1 marks a value as not read yet, so the next getter goes back to the file. The setters write
  // only to the file; a value already cached stays in use until this runs.
  cleaner_mode = max_db_size = table_expired_time = table_max_records = -1;
  table_customize = min_ask_interval = max_added_records = -1;
  override_cache.clear();
}

int32_t cleaner_settings::get_cleaner_mode() {
  // The full int32_t range leaves the stored mode unclamped; read_int serves here for the default
  // and the write-back.
  if (cleaner_mode == -1) cleaner_mode = read_int("CleanerMode", 1, INT32_MIN, INT32_MAX);
  return cleaner_mode;
}

void cleaner_settings::set_cleaner_mode(int32_t mode) { write_int(section, "CleanerMode", mode); }

int32_t cleaner_settings::get_max_db_size(bool effective) {
  if (max_db_size == -1) {
    max_db_size = read_int("MaxDBSize", 50, cleaner_limits::min_db_size, cleaner_limits::max_db_size);
    // Only the cached value becomes 0. read_int has already saved the real size, so the file keeps
    // it for when the limit is switched on again.
    if (effective && !is_db_size_enabled()) max_db_size = 0;
  }
  return max_db_size;
}

bool cleaner_settings::is_db_size_enabled() { return ini_read_flag(section, "EnableDBSize", true); }

void cleaner_settings::set_db_size(bool enabled, int32_t megabytes) {
  ini_write_flag(section, "EnableDBSize", enabled);
  // Switching the limit off leaves the stored size alone. The size is written as given; the next
  // uncached read clamps it.
  if (enabled) write_int(section, "MaxDBSize", megabytes);
}

int32_t cleaner_settings::get_table_expired_time(bool effective) {
  if (table_expired_time == -1) {
    // The default of 604800 seconds is 7 days.
    table_expired_time = read_limit("TableExpiredTime", 604800, clamp_age_limit);
    if (effective && !is_expired_time_enabled()) table_expired_time = 0;
  }
  return table_expired_time;
}

bool cleaner_settings::is_expired_time_enabled() { return ini_read_flag(section, "EnableExpiredTime", true); }

void cleaner_settings::set_expired_time(bool enabled, int32_t seconds) {
  ini_write_flag(section, "EnableExpiredTime", enabled);
  if (enabled) write_int(section, "TableExpiredTime", seconds);
}

int32_t cleaner_settings::get_table_max_records(bool effective) {
  if (table_max_records == -1) {
    table_max_records = read_limit("TableMaxRecords", 1000, clamp_record_limit);
    if (effective && !is_max_records_enabled()) table_max_records = 0;
  }
  return table_max_records;
}

// Off by default, unlike the size and age limits: without any keys an effective read gives 0
// records although 1000 is saved in the file.
bool cleaner_settings::is_max_records_enabled() { return ini_read_flag(section, "EnableMaxRecords", false); }

void cleaner_settings::set_max_records(bool enabled, int32_t count) {
  ini_write_flag(section, "EnableMaxRecords", enabled);
  if (enabled) write_int(section, "TableMaxRecords", count);
}

bool cleaner_settings::is_table_customize_enabled() {
  // The flag is stored as 0 or 1 so that -1 can still mean unread.
  if (table_customize == -1) table_customize = ini_read_flag(section, "EnableTableCustomize", false) ? 1 : 0;
  return table_customize == 1;
}

void cleaner_settings::set_table_customize(bool enabled) { ini_write_flag(section, "EnableTableCustomize", enabled); }

// Not cached: each call reads the file and writes the answer back, which creates a missing key.
bool cleaner_settings::is_compact_after_clean() {
  bool compact = ini_read_flag(section, "CompactAfterClean", true);
  set_compact_after_clean(compact);
  return compact;
}

void cleaner_settings::set_compact_after_clean(bool compact) { ini_write_flag(section, "CompactAfterClean", compact); }

bool cleaner_settings::is_show_alert() {
  bool show = ini_read_flag(section, "ShowAlert", false);
  set_show_alert(show);
  return show;
}

void cleaner_settings::set_show_alert(bool show) { ini_write_flag(section, "ShowAlert", show); }

int32_t cleaner_settings::get_min_ask_interval() {
  if (min_ask_interval == -1)
    min_ask_interval =
        read_int("MinAskInterval", 600, cleaner_limits::min_ask_interval, cleaner_limits::max_ask_interval);
  return min_ask_interval;
}

int32_t cleaner_settings::get_max_added_records() {
  if (max_added_records == -1)
    max_added_records = read_int("MaxAddedRecords", 5000, cleaner_limits::min_added_records, INT32_MAX);
  return max_added_records;
}

bool cleaner_settings::get_table_settings(const char* table, int32_t* max_records_out, bool* records_enabled_out,
                                          double* age_days_out, bool* age_enabled_out) {
  // Limits come from the cache, or else from the general limits with the table's own row laid over
  // them.
  if (!table) return false;
  table_cleaner_cache limits;
  auto cached = override_cache.find(table);
  if (cached != override_cache.end()) {
    limits = cached->second;
  } else {
    limits.max_records = get_table_max_records(true);
    // An effective read gives 0 for a switched-off limit, so the enabled state follows from the
    // value.
    limits.max_records_enabled = limits.max_records != 0;
    int32_t seconds = get_table_expired_time(true);
    limits.max_age_days = seconds / 86400.0;
    limits.max_age_enabled = seconds != 0;

    // For example, "1, 500, 1, 3600" gives both limits enabled, 500 raised to 1000 records and
    // 3600 seconds raised to 86400, which is 1.0 day.
    _string text = ini_peek_string(customize_section, table, "", 256);
    const char* cursor = text.c_str();
    int32_t field = 0;
    // The nesting lets a short row override only its leading fields: "0" switches the record limit
    // off and keeps the general values for the rest.
    if (next_field(cursor, &field)) {
      limits.max_records_enabled = field != 0;
      if (next_field(cursor, &field)) {
        limits.max_records = clamp_record_limit(field);
        if (next_field(cursor, &field)) {
          limits.max_age_enabled = field != 0;
          if (next_field(cursor, &field)) limits.max_age_days = clamp_age_limit(field) / 86400.0;
        }
      }
    }
    override_cache.emplace(table, limits);
    // Saves a complete row even for a table that had none, for example "0, 0, 1, 604800" from the
    // defaults. After that the row takes precedence, so later changes to the general limits no
    // longer reach this table.
    write_table_settings(table, limits.max_records, limits.max_records_enabled, limits.max_age_days,
                         limits.max_age_enabled);
  }
  if (max_records_out) *max_records_out = limits.max_records;
  if (records_enabled_out) *records_enabled_out = limits.max_records_enabled;
  if (age_days_out) *age_days_out = limits.max_age_days;
  if (age_enabled_out) *age_enabled_out = limits.max_age_enabled;
  return true;
}

// Does not touch override_cache, so a table already looked up keeps its cached limits until reset.
void cleaner_settings::write_table_settings(const char* table, int32_t max_records, bool max_records_enabled,
                                            double max_age_days, bool max_age_enabled) {
  if (!table) return;
  char text[64];
  // Each flag precedes its value in the text, the order get_table_settings parses, while the
  // parameters put the value first. Days go back to whole seconds: 7.0 becomes 604800.
  snprintf_z(text, sizeof text, "%d, %d, %d, %d", max_records_enabled ? 1 : 0, max_records, max_age_enabled ? 1 : 0,
             static_cast<int32_t>(max_age_days * 86400));
  ini_write_string(customize_section, table, text);
}
