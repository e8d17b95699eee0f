// A column's binding to its query column and its key, and the column's plain answers.
#include "columns/field_info.h"

#include <cstdio>
#include <cstring>

void field_info_free_func(field_info* column) {
  delete column;
}

field_info::~field_info() {
  // The typed field goes first: it may hold the module's code no longer.
  typed_field.reset();
  if (converter_module) FreeLibrary(converter_module);
}

bool field_info::bind_column(int32_t index, const field_description* description,
                             const column_names* catalogue) {
  if (!description) return false;
  column_index = index;
  field_id = static_cast<int32_t>(description->field_id);
  data_type = static_cast<int32_t>(description->type_code);
  display_type_code = data_type;
  alias = description->label ? description->label : "";
  if (catalogue) {
    base_table.assign(catalogue->table ? catalogue->table : "");
    base_column.assign(catalogue->column ? catalogue->column : "");
    db_type_name.assign(catalogue->type_name ? catalogue->type_name : "");
  }
  // Plain table columns are keyed by their field id; computed and renamed
  // ones by their alias.
  if (!base_table.empty() && !base_column.empty() &&
      _stricmp(alias.c_str(), base_column.c_str()) == 0 && field_id != -1) {
    char id[16];
    std::snprintf(id, sizeof id, "%d", field_id);
    key = id;
  } else {
    key = alias;
  }
  return true;
}

bool field_info::is_defined() const {
  const int32_t kind = flags & 0xF;
  return parsed && (kind == field_flag::visible || kind == field_flag::invisible);
}

bool field_info::has_converter_type() const {
  return std::strchr(display_type.c_str(), '<') && std::strchr(display_type.c_str(), '>');
}

bool field_info::shows_icon() const {
  return typed_field && typed_field->get_show_icon();
}

bool field_info::is_path_column() const {
  return typed_field && typed_field->is_path_text();
}

bool field_info::supports_selection_filter() const {
  if (!is_defined()) return false;
  if (typed_field) return typed_field->allows_selection_filter();
  return has_converter();
}

bool field_info::save_state(_string& out) const {
  char text[64];
  std::snprintf(text, sizeof text, "%s, %d, %d", visible ? "VISIBLE" : "HIDE", position, width);
  out = text;
  return true;
}
