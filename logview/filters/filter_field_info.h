// One column a log view can be filtered by: the names the condition and the
// saved settings use, and the column filter it owns. The grid keeps a list
// of them per view; the filter editor works on copies.
#pragma once

#include <cstdint>
#include <memory>

#include "base/string.h"

class base_filter;

class filter_field_info {
 public:
  filter_field_info();
  filter_field_info(const filter_field_info&) = delete;
  filter_field_info& operator=(const filter_field_info&) = delete;
  virtual ~filter_field_info();

  // A null text leaves the member empty.
  void set_key(const char* text) { key.assign(text ? text : ""); }
  void set_table(const char* text) { table.assign(text ? text : ""); }
  void set_alias(const char* text) { alias.assign(text ? text : ""); }
  void set_column(const char* text) { column.assign(text ? text : ""); }
  void set_caption(const char* text) { caption.assign(text ? text : ""); }
  void set_rule_kind(const char* text) { rule_kind.assign(text ? text : ""); }
  void set_field_id(int32_t id) { field_id = id; }

  const _string& get_key() const { return key; }
  const _string& get_table() const { return table; }
  const _string& get_alias() const { return alias; }
  const _string& get_column() const { return column; }
  const _string& get_caption() const { return caption; }
  const _string& get_rule_kind() const { return rule_kind; }
  int32_t get_field_id() const { return field_id; }
  base_filter* get_filter() const { return filter.get(); }
  // Takes a filter made for this column, deleting the one it had.
  void set_filter(std::unique_ptr<base_filter> made);

 private:
  _string key;
  _string table;
  _string alias;
  _string column;
  _string caption;
  _string rule_kind;
  int32_t field_id = -1;
  std::unique_ptr<base_filter> filter;
};
