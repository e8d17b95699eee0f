// One column a log view can be filtered by: the names the condition and the
// saved settings use, and the column filter it owns. The grid keeps a list
// of them per view; the filter editor works on copies.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <windows.h>

#include "base/list.h"
#include "base/string.h"
#include "interfaces/field_request.h"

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

  // A new filter of the class the rule kind names (owner: the parent of
  // messages); an unknown non-empty kind says so (message 202). True when
  // the column has a filter afterwards.
  bool create_filter(HWND owner);
  // The switched-on filter's condition; "1=0" (and a trace line) when it
  // has none or it does not fit, so that a filter that cannot say what it
  // selects selects nothing; empty for a filter that is not switched on.
  _string get_sql_condition();
  // The switched-on filter's saved text; false for any other.
  bool save_filter(_string& out);
  bool load_filter(const char* text);
  bool format_value(format_value_record* record);
  // Copies the source's names and its filter's whole state, through a
  // buffer of size bytes.
  void assign(filter_field_info& source, char* buffer, size_t size, HWND owner);

  // Longest condition or saved text of a filter, with its end.
  static constexpr size_t max_filter_text = 32000;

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

void filter_field_info_free_func(filter_field_info* field);
// The filterable columns of a view, which the list owns.
using filter_field_list = _list_t<filter_field_info*, filter_field_info_free_func>;

// Empties target and appends a copy of each entry of source, in order.
void copy_filter_field_list(filter_field_list& source, filter_field_list& target, HWND owner);

// One column of a view's table: its field id and its name in the table.
struct table_column {
  int32_t field_id;
  const char* name;
};
// The grid's filter list of a view: one entry for each column whose
// "Fields" definition is defined and has a caption and a rule kind, kept
// when a filter could be created for it (owner: its list window).
void build_filter_field_list(const char* table, const std::vector<table_column>& columns,
                             HWND owner, filter_field_list& list);
