// One column of a log view: the query column it is bound to, its definition
// in "Fields" of hb_log.ini, its state in the view (shown, position,
// width), and the typed field or converter module that makes its cells.
#pragma once

#include <cstdint>
#include <memory>

#include <windows.h>

#include "base/list.h"
#include "base/string.h"
#include "fields/custom_field_info.h"
#include "interfaces/field_request.h"
#include "interfaces/field_text.h"
#include "interfaces/harbelt_log.h"

class field_info;
void field_info_free_func(field_info* column);
// The grid's columns of one view, which the columns own.
using field_info_list = _list_t<field_info*, field_info_free_func>;

// Definition flags.
namespace field_flag {
constexpr int32_t visible = 1;
constexpr int32_t invisible = 2;
constexpr int32_t format_center = 16;
constexpr int32_t format_right = 32;
}  // namespace field_flag

class field_info {
 public:
  field_info() = default;
  field_info(const field_info&) = delete;
  field_info& operator=(const field_info&) = delete;
  virtual ~field_info();

  // Binds the query column: its index, the record set's description of it
  // and the database's names of its table, column and type (may be null).
  bool bind_column(int32_t index, const field_description* description,
                   const column_names* catalogue);
  // Reads, parses and applies the definition, then the state text.
  bool load(const char* state);
  // The column's "Fields" value, written with defaults when missing.
  _string read_definition();
  bool parse_definition(const char* text);
  // "VISIBLE" or "HIDE", the position and the width.
  bool save_state(_string& out) const;
  // The cell text (and icon) of the request's row.
  bool get_text(field_value_request* request);
  // The "Include Selection" / "Exclude Selection" condition of the row.
  bool build_selection_condition(field_value_request* request);

  bool supports_selection_filter() const;
  bool shows_icon() const;
  // The name piece-02 gives shows_icon.
  bool draws_icon() const { return shows_icon(); }
  bool is_path_column() const;
  // Parsed, and flags say VISIBLE or INVISIBLE.
  bool is_defined() const;
  bool has_alignment() const { return flags > 15; }
  // The display type names a module in angle brackets.
  bool has_converter_type() const;
  bool has_converter() const { return has_converter_type() && get_field_text_fn_ != nullptr; }

  const _string& get_key() const { return key; }
  const _string& get_caption() const { return caption; }
  int32_t get_column_index() const { return column_index; }
  int32_t get_field_id() const { return field_id; }
  int32_t get_data_type() const { return data_type; }
  const _string& get_base_column() const { return base_column; }
  const _string& get_base_table() const { return base_table; }
  const _string& get_alias() const { return alias; }
  int32_t get_display_type_code() const { return display_type_code; }
  const _string& get_db_type_name() const { return db_type_name; }
  int32_t get_position() const { return position; }
  int32_t get_width() const { return width; }
  int32_t get_default_width() const { return default_width; }
  int32_t get_default_position() const { return default_position; }
  bool is_visible() const { return visible; }
  bool is_visible_by_default() const { return visible_by_default; }
  int32_t get_flags() const { return flags; }
  int32_t get_view_column() const { return view_column; }
  HMODULE get_converter() const { return converter_module; }
  field_info_list* get_column_list() const { return column_list; }
  const _string& get_display_type() const { return display_type; }
  custom_field_info* get_typed_field() const { return typed_field.get(); }
  const _string& get_rule_kind() const { return rule_kind; }

  void set_position(int32_t value) { position = value; }
  void set_width(int32_t value) { width = value; }
  void set_visible(bool value) { visible = value; }
  void set_view_column(int32_t value) { view_column = value; }
  void set_default_position(int32_t value) { default_position = value; }
  void set_column_list(field_info_list* list) { column_list = list; }
  void set_view_window(HWND window) { owner_window = window; }

 private:
  void apply_flags(const char* field);
  void make_typed_field();
  void load_converter();
  void apply_state(const char* state);
  _string default_definition(const char* id_text);
  _string new_definition_id(const _string& mapped);

  std::unique_ptr<custom_field_info> typed_field;
  int32_t column_index = -1;
  int32_t field_id = -1;
  int32_t data_type = -1;
  _string alias;
  _string base_table;
  _string base_column;
  _string db_type_name;
  _string caption;
  int32_t flags = 0;
  int32_t default_width = 100;
  int32_t default_position = 0;
  bool visible_by_default = false;
  _string display_type;
  HMODULE converter_module = nullptr;
  get_field_text_fn get_field_text_fn_ = nullptr;
  int32_t display_type_code = -1;
  _string rule_kind;
  bool visible = true;
  int32_t position = 0;
  int32_t width = 100;
  int32_t view_column = -1;
  _string key;
  bool parsed = false;
  field_info_list* column_list = nullptr;
  HWND owner_window = nullptr;
};
