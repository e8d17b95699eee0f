// The unit fields: time spans in days, hours, minutes and seconds, and data
// sizes and speeds in bytes, kilobytes or megabytes.
#pragma once

#include <cstddef>

#include "base/string.h"
#include "fields/custom_field_info.h"

// A span of days (a double) as "hh:mm:ss" or "d day(s) hh:mm:ss".
class timespan_field : public custom_field_info {
 public:
  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  _string time_format;
  _string day_format;
};

// An unsigned count of up to 4 bytes in the unit "SizeUnit" names, or the
// largest unit it reaches; its digits grouped by threes.
class datasize_field : public custom_field_info {
 public:
  enum unit : int { automatic = 0, bytes = 1, kilobytes = 2, megabytes = 3 };

  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  void load_unit_texts();

  int size_unit = automatic;
  _string unit_texts[3];  // bytes, kilobytes, megabytes
};

// A data size per second; its unit is always chosen by its size.
class dataspeed_field : public datasize_field {
 public:
  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  _string per_second;
};

// Inserts a blank before every third letter or digit counted from the
// right, the count starting again at a "."; 1234567.5 gives 1 234 567.5.
// Writes at most size - 1 characters and a NUL; returns the length.
size_t group_digits(const char* number, char* out, size_t size);
