// What every column filter shares: the texts of its description line, its
// site, the enabled state, and saving, loading and the SQL condition
// through the class's own values. The concrete classes derive from it;
// filter_field_info creates and owns them.
#pragma once

#include <cstdint>

#include "base/string.h"
#include "filters/filter_field_info.h"
#include "filters/property_bag.h"
#include "interfaces/rule_entry.h"

class base_filter : public LOG_RULE_ENTRY {
 public:
  explicit base_filter(filter_field_info* field);
  base_filter(const base_filter&) = delete;
  base_filter& operator=(const base_filter&) = delete;
  ~base_filter() override;

  // RULE_ENTRY
  int get_line_count() override { return 1; }
  // The value dialogs are not part of this library yet: nothing changes.
  bool edit(HWND parent, int line) override;
  const char* get_description_line(int line) override;
  const char* get_description(int line) override;
  bool is_rule_ok() override { return true; }

  // LOG_RULE_ENTRY
  int get_kind() override { return 1; }
  bool save_text(char* buffer, int capacity) override;
  bool load_text(const char* text) override;
  bool get_sql(const char* column, char* buffer, int capacity) override;
  void set_enabled(int state) override { enabled = state; }
  int is_enabled() override { return enabled; }
  bool format_value(format_value_record* record) override { return false; }
  void set_site(rule_entry_site* owner) override { site = owner; }
  int notify(int code, intptr_t a, intptr_t b) override { return -1; }

  // The text of the current values; "Undefined" without any.
  virtual _string get_value_text() = 0;
  // The word before the column's caption in the description line.
  virtual _string get_article() { return _string(article_text.c_str()); }
  // Each class empties its own values first, then reads its items.
  virtual bool load_values(const property_bag& bag) { return true; }
  virtual bool save_values(property_bag& bag) { return true; }
  // The condition on the column; empty without values.
  virtual _string build_sql() { return _string(""); }

  filter_field_info* get_field() const { return field; }
  rule_entry_site* get_site() const { return site; }

 protected:
  // The SQL name of the filter's column.
  const char* column_name() const { return field ? field->get_column().c_str() : ""; }

  filter_field_info* field;
  _string line_text;
  _string value_text;
  _string undefined_text;
  _string where_text;
  _string and_text;
  _string is_text;
  _string article_text;
  rule_entry_site* site = nullptr;
};
