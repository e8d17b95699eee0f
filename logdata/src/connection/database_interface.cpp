// The database object's faces for clients: the engine interface
// harbelt_data2 and the plug-in face that hands it out.
#include <cstring>
#include <string>

#include "base/trace_log.h"
#include "connection/column_types.h"
#include "connection/database.h"
#include "dialogs/engine_dialogs.h"
#include "dialogs/window_thread.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_face/plugin_face.h"
#include "record_sets/query.h"

IUnknown* database::find_interface(REFIID iid) {
  if (iid == IID_harbelt_data || iid == IID_harbelt_data2) return static_cast<harbelt_data2*>(this);
  return com_unknown::find_interface(iid);
}

int database::command(const GUID& command_set, int code, void* data, int data_type) {
  if (command_set == engine_plugin_id) return run_engine_command(*this, code, data, data_type);
  if (command_set != plugin_command_set) return 0;
  switch (code) {
    case plugin_command::attach:
      set_host(static_cast<harbelt_core*>(data));
      return 1;
    case plugin_command::detach:
      plugin_face_detach(*this);
      return connect(connect_mode::close) == 0 ? 1 : 0;
    default:
      return plugin_face_command(*this, code, data);
  }
}

int32_t database::show_repair_dialog(HWND parent, uint32_t) { return run_engine_repair_dialog(parent) == IDOK ? 0 : 1; }

int32_t database::get_info(plugin_info_record* record) {
  if (!record) return 0;
  auto copy_cut = [](char* buffer, uint32_t length, const char* text) {
    if (buffer && length) snprintf_z(buffer, length, "%s", text);
  };
  if (record->mask & plugin_info_mask::short_name) copy_cut(record->short_name, record->short_name_length, "Data");
  if (record->mask & plugin_info_mask::title) copy_cut(record->title, record->title_length, "Data Management");
  if (record->mask & plugin_info_mask::id) record->id = engine_plugin_id;
  if (record->mask & plugin_info_mask::value) record->value = 25;
  return 1;
}

void* database::query_interface(const GUID& id) {
  return id == IID_harbelt_data2 ? static_cast<harbelt_data2*>(this) : nullptr;
}

int32_t database::get_engine_info(engine_info_record** out) {
  if (!out) return E_INVALIDARG;
  *out = &info;
  return 0;
}

int32_t database::connect(int mode) {
  if (mode == connect_mode::open) return open_connection() == 0 ? 0 : 1;
  if (mode == connect_mode::close) return close_connection() == 0 ? 0 : 1;
  return E_INVALIDARG;
}

int32_t database::is_open(int* out) {
  if (!out) return E_INVALIDARG;
  *out = connected ? 1 : 0;
  return 0;
}

int32_t database::get_table_info(raw_table_info* table, table_descriptor* descriptor) {
  if (!table || !descriptor) return E_INVALIDARG;
  fill_table_descriptor(table, descriptor, descriptor->flags);
  return 0;
}

int32_t database::get_table_info_by_name(table_descriptor* descriptor) {
  if (!descriptor) return E_INVALIDARG;
  raw_table_info* table = find_table(descriptor->name);
  if (!table) return E_INVALIDARG;
  fill_table_descriptor(table, descriptor, descriptor->flags);
  return 0;
}

int32_t database::table_exists(const char* name) {
  if (!name) return E_INVALIDARG;
  return find_table(name) ? 0 : 1;
}

int32_t database::get_client_record(void** out) {
  if (!out) return E_INVALIDARG;
  *out = client_record;
  return 0;
}

int32_t database::get_first_table(table_node** out) {
  if (!out) return E_INVALIDARG;
  *out = table_cache.first;
  return 0;
}

int32_t database::get_next_table(raw_table_info** out, table_node** node) {
  // A null node is the end of the walk, never a position to follow.
  if (!out || !node || !*node) return E_INVALIDARG;
  *out = (*node)->data;
  *node = (*node)->next;
  return 0;
}

int32_t database::refresh_table_cache() { return create_list_table_cache() == 0 ? 0 : 1; }

int32_t database::open_query(const char* statement, uint32_t flags, harbelt_log2** out) {
  if (!statement || !out) return E_INVALIDARG;
  if (!(flags & query_flag::no_cache)) cache_table_of_statement(statement);
  *out = nullptr;
  auto* record_set = new query;
  record_set->attach(this, statement, flags);
  if (!(flags & query_flag::deferred) && record_set->open() != 0) {
    record_set->release();
    return 1;
  }
  // The reference the query was made with goes to the caller.
  *out = record_set;
  return 0;
}

int32_t database::build_select(const char* table, char* buffer, uint32_t length) {
  if (!table || !buffer || length == 0) return E_INVALIDARG;
  cache_table_of_statement(table);
  raw_table_info* cached = find_table(table);
  if (!cached) {
    trace_log::write(nullptr, "Error. Table '%s' not exist.", table);
    return E_INVALIDARG;
  }
  std::string text = "select ";
  for (column_node* c = cached->columns.first; c; c = c->next) {
    if (c != cached->columns.first) text += ", ";
    text += c->data->name;
  }
  text += " from ";
  text += table;
  if (text.size() > 4095) text.resize(4095);
  if (length < text.size() + 1) return result_buffer_short;
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return 0;
}

int32_t database::format_column_name(uint32_t field_id, uint32_t type_code, char* buffer, uint32_t length) {
  // The name is written within the caller's buffer, never past it.
  if (buffer && length) ::format_column_name(buffer, length, static_cast<int32_t>(field_id), type_code);
  return 0;
}

int32_t database::start_cleaner(HWND parent, uint32_t) {
  dialog_parent = parent;
  adopt_window_thread();
  cleaner->register_report(true);
  cleaner->set_database(this);
  cleaner->restart();
  return 0;
}

int32_t database::show_repair_progress(HWND parent, uint32_t flags) {
  repair_dialogs->run_repair_progress(3, static_cast<int>(flags));
  return 0;
}

com_unknown* create_database_object() { return new database; }
