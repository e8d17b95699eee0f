// The filters of direction and connection-state columns: three choices
// tested as the code's remainder modulo 4 (0 undefined, 1 inbound or
// listening, 2 outbound or connected).
#pragma once

#include <windows.h>

#include "filters/base_filter.h"

class direction_filter : public base_filter {
 public:
  using base_filter::base_filter;

  const char* get_type_name() override { return "Direction Filter"; }
  bool has_values() override { return value0 || value1 || value2; }
  _string get_value_text() override;
  bool load_values(const property_bag& bag) override;
  bool save_values(property_bag& bag) override;
  // "c mod 4 = r" for each chosen remainder, joined by " or ".
  _string build_sql() override;

  bool value0 = false;
  bool value1 = false;
  bool value2 = false;

 protected:
  // The string id of the first choice's text; the others follow it.
  virtual UINT first_text_id() const;
};

class state_filter : public direction_filter {
 public:
  using direction_filter::direction_filter;
  const char* get_type_name() override { return "State Filter"; }

 protected:
  UINT first_text_id() const override;
};
