// The thirteen scalar typed fields: numbers, characters, texts, raw bytes,
// dates and identifiers, each with its length rule, its display text and
// its SQL operand.
#pragma once

#include "fields/custom_field_info.h"

class long_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

// The record key; formats as a long.
class key_field : public long_field {};

class byte_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

class _char_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

// 16 bits read unsigned in both modes.
class word_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

// Formats as a word: a stored -1 reads 65535.
class short_field : public word_field {};

class dword_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

// 1 to 8 bytes, zero-extended.
class integer_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

class double_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

class string_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

// Bytes in hexadecimal; no operand.
class rawdata_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

class guid_field : public custom_field_info {
 public:
  bool format_value(field_value_request* request) override;
};

// Dates as the user's locale shows them; today's as the time only when
// "ShowShortTodayDate" says so.
class datetime_field : public custom_field_info {
 public:
  void load_options() override;
  bool format_value(field_value_request* request) override;

 protected:
  bool show_short_today_date = true;
};

// The operand of a date number: "=#m/d/y h:m:s#" (or "<>"), seconds'
// fractions dropped after rounding to the millisecond; false when the
// number is no date or the mode asks for neither comparison.
bool format_date_operand(field_value_request* request, double date);
