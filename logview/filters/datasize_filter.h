// The filters that compare a number column with one value or a range:
// data sizes (bytes), speeds (bytes per second) and time spans (days).
// The user gives kilobytes (1000 bytes), kilobytes per second or minutes;
// "equals" is a band whose width is a percentage of the value.
#pragma once

#include <cstdint>

#include <windows.h>

#include "filters/base_filter.h"
#include "module/resource_ids.h"

namespace size_relation {
constexpr int32_t equal = 0;  // approximately: within the band
constexpr int32_t greater = 1;
constexpr int32_t less = 2;
constexpr int32_t between = 3;
}  // namespace size_relation

class datasize_filter : public base_filter {
 public:
  using base_filter::base_filter;

  const char* get_type_name() override { return "DataSize Filter"; }
  bool has_values() override;
  _string get_value_text() override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  _string build_sql() override;

  // String ids of the value dialog's texts and of the value texts.
  virtual UINT get_title_id() { return IDS_SIZE_TITLE; }
  virtual UINT get_prompt_id() { return IDS_SIZE_PROMPT; }
  virtual UINT get_label_id() { return IDS_SIZE_LABEL; }
  virtual UINT get_equal_text_id() { return IDS_SIZE_EQUAL; }
  virtual UINT get_greater_text_id() { return IDS_SIZE_GREATER; }
  virtual UINT get_less_text_id() { return IDS_SIZE_LESS; }
  virtual UINT get_between_text_id() { return IDS_SIZE_BETWEEN; }

  int32_t value = -1;   // -1: not set
  int32_t value2 = -1;  // -1: not set
  int32_t relation = size_relation::equal;

 protected:
  // The width of the "equals" band in percent: "BytesAproxPercent" of
  // "Settings" in hb_log.ini, read each time; a negative one counts as 0.
  static int32_t band_percent();
};

class dataspeed_filter : public datasize_filter {
 public:
  using datasize_filter::datasize_filter;
  const char* get_type_name() override { return "DataSpeed Filter"; }
  UINT get_title_id() override { return IDS_SPEED_TITLE; }
  UINT get_prompt_id() override { return IDS_SPEED_PROMPT; }
  UINT get_label_id() override { return IDS_SPEED_LABEL; }
  UINT get_equal_text_id() override { return IDS_SPEED_EQUAL; }
  UINT get_greater_text_id() override { return IDS_SPEED_GREATER; }
  UINT get_less_text_id() override { return IDS_SPEED_LESS; }
  UINT get_between_text_id() override { return IDS_SPEED_BETWEEN; }
};

class timespan_filter : public datasize_filter {
 public:
  using datasize_filter::datasize_filter;
  const char* get_type_name() override { return "TimeSpan Filter"; }
  _string build_sql() override;
  UINT get_title_id() override { return IDS_SPAN_TITLE; }
  UINT get_prompt_id() override { return IDS_SPAN_PROMPT; }
  UINT get_label_id() override { return IDS_SPAN_LABEL; }
  UINT get_equal_text_id() override { return IDS_SPAN_EQUAL; }
  UINT get_greater_text_id() override { return IDS_SPAN_GREATER; }
  UINT get_less_text_id() override { return IDS_SPAN_LESS; }
  UINT get_between_text_id() override { return IDS_SPAN_BETWEEN; }
};
