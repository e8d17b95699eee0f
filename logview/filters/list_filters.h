// The column filters that keep a plain list of values: numbers, texts,
// file names, application extensions, and the process and reason filters,
// which turn the names the user chose into sub-selects on the engine's
// tables.
#pragma once

#include <cstdint>
#include <vector>

#include "filters/base_filter.h"

class number_filter : public base_filter {
 public:
  using base_filter::base_filter;
  const char* get_type_name() override { return "Number Filter"; }
  bool has_values() override { return !values.empty(); }
  bool format_value(format_value_record* record) override;
  _string get_value_text() override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  _string build_sql() override;

  std::vector<int32_t> values;
};

class string_filter : public base_filter {
 public:
  using base_filter::base_filter;
  const char* get_type_name() override { return "String Filter"; }
  bool has_values() override { return !values.empty(); }
  bool format_value(format_value_record* record) override;
  _string get_value_text() override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  // c='a' or c='b', each text quoted.
  _string build_sql() override;

  std::vector<_string> values;

 protected:
  // The "or" of c='<text>' over texts; empty for none.
  _string equal_any(const std::vector<_string>& texts) const;
};

class filename_filter : public string_filter {
 public:
  using string_filter::string_filter;
  const char* get_type_name() override { return "FileName Filter"; }
};

// Values are the display texts the application-extension cache shows; the
// saved form and the condition use the extensions themselves.
class app_ext_filter : public string_filter {
 public:
  using string_filter::string_filter;
  const char* get_type_name() override { return "Application Extension Filter"; }
  bool format_value(format_value_record* record) override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  _string build_sql() override;

 private:
  // The keys of the values; texts without a key are dropped.
  std::vector<_string> keys() const;
};

// Values are like patterns (names or paths, "*" and "?" as wildcards) and
// the names of the special processes.
class process_filter : public string_filter {
 public:
  using string_filter::string_filter;
  const char* get_type_name() override { return "Process Filter"; }
  bool save_values(property_bag& bag) override;
  _string build_sql() override;
};

// Values are the texts of built-in reasons or like patterns of rule names.
class reason_filter : public string_filter {
 public:
  using string_filter::string_filter;
  const char* get_type_name() override { return "Reason Filter"; }
  bool save_values(property_bag& bag) override;
  _string build_sql() override;
};

// The values as saved by the filters whose values are like patterns: a "}"
// (which would end the item) becomes "?", which matches it all the same.
std::vector<_string> patterns_for_saving(const std::vector<_string>& values);
