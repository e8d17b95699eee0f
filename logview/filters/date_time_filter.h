// The filter of a date-time column: a fixed period from one moment to
// another, or a period ending now (the last so many units, or today).
#pragma once

#include <cstdint>

#include "filters/base_filter.h"

// A calendar moment as the filter keeps and saves it.
struct date_time_parts {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

class date_time_filter : public base_filter {
 public:
  using base_filter::base_filter;

  const char* get_type_name() override { return "DateTime Filter"; }
  bool has_values() override;
  _string get_value_text() override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  _string build_sql() override;

  bool use_last_time = true;
  double last_time_value = 0;
  int32_t last_time_type = -1;  // time_unit code
  date_time_parts from;
  date_time_parts to;
};

// "y.m.d.h.m.s" in plain decimal.
_string format_moment(const date_time_parts& moment);
// The parts of such a text in order, empty pieces skipped; missing parts 0.
date_time_parts parse_moment(const char* text);
