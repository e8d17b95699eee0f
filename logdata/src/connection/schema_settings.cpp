// What the catalogue cannot hold: [PurgeTable] limits and descriptions and
// [ColumnInfo] captions and flags, kept in step with the table cache.
#include <strings.h>

#include <cstring>

#include "connection/column_types.h"
#include "connection/database.h"
#include "module/engine_files.h"
#include "module/engine_ini.h"

// Keeps the table cache and the settings file in step: each call changes the cached records and
// the matching [PurgeTable] or [ColumnInfo] entries together. A table has to be registered before
// its columns, because register_columns looks the table up in the cache and fails without it.
// forget_columns builds its keys from the cached columns, so it has to run before unregister_table
// drops the record. Registering again updates the existing record in place. A failed settings
// write returns -1 but leaves the cache changed.
status16 database::register_table(const table_descriptor* d) {
  if (get_log_ini_path().empty() || !connected || !d || !d->name || !*d->name) return -1;
  raw_table_info* table = find_table(d->name);
  if (!table) {
    table = new raw_table_info;
    table_cache.add(table);
  }
  snprintf_z(table->name, sizeof table->name, "%s", d->name);
  // A null description keeps the cached one, which is then written back with the new limits.
  if (d->description) snprintf_z(table->description, sizeof table->description, "%s", d->description);
  table->first_limit = d->first_limit;
  table->second_limit = d->second_limit;
  char value[512];
  // Limits 30 and 5000 with the description "Trades" give "30, 5000, Trades", the form
  // apply_purge_value reads.
  snprintf_z(value, sizeof value, "%d, %d, %s", table->first_limit, table->second_limit, table->description);
  return ini_write_string("PurgeTable", table->name, value) ? 0 : -1;
}

status16 database::unregister_table(const char* name) {
  table_node* node = nullptr;
  if (find_table(name, &node)) table_cache.remove_node(node);
  // The entry is deleted even when the cache does not know the table.
  if (name && *name) ini_delete_key("PurgeTable", name);
  return 0;
}

status16 database::register_columns(const char* table_name, const column_descriptor* columns, uint32_t count) {
  if (get_log_ini_path().empty() || !connected) return -1;
  raw_table_info* table = find_table(table_name);
  if (!table) return -1;
  // Nothing to register is no failure: a table may consist of the record
  // size column alone.
  if (count == 0) return 0;
  if (!columns) return -1;
  // A failed write is remembered while the remaining columns are still registered; a null caption
  // stops the loop, and the columns before it stay registered.
  status16 result = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const column_descriptor& d = columns[i];
    char name[64];
    ::format_column_name(name, sizeof name, d.field_id, d.type_code);
    if (!d.caption) return -1;
    raw_column_info* column = find_column(table, name);
    if (!column) {
      column = new raw_column_info;
      table->columns.add(column);
    }
    snprintf_z(column->name, sizeof column->name, "%s", name);
    snprintf_z(column->caption, sizeof column->caption, "%s", d.caption);
    column->type_code = d.type_code;
    column->field_id = d.field_id;
    column->flags = d.flags;
    char value[256];
    // The caption "Price" with flags 0x1F becomes "Price, 0000001F"; the flags are read back as
    // hex.
    snprintf_z(value, sizeof value, "%s, %08X", column->caption, column->flags);
    if (!ini_write_string("ColumnInfo", name, value)) result = -1;
  }
  return result;
}

status16 database::forget_columns(const char* table_name, const int32_t* field_ids, uint32_t count, bool all) {
  if (get_log_ini_path().empty() || !connected) return -1;
  raw_table_info* table = find_table(table_name);
  char key[64];
  if (all) {
    if (!table) return 0;
    // The keys are built from the cached records, so they must be deleted before the list is
    // cleared.
    for (column_node* n = table->columns.first; n; n = n->next) {
      ::format_column_name(key, sizeof key, n->data->field_id, n->data->type_code);
      ini_delete_key("ColumnInfo", key);
    }
    table->columns.clear();
    return 0;
  }
  if (!table) return -1;
  for (uint32_t i = 0; field_ids && i < count; ++i) {
    // Callers give only field ids; the type code needed for the key comes from the cached column,
    // so the key is built before the node is removed. An unknown id is skipped.
    column_node* node = nullptr;
    if (!find_column_by_id(table, field_ids[i], &node)) continue;
    ::format_column_name(key, sizeof key, node->data->field_id, node->data->type_code);
    ini_delete_key("ColumnInfo", key);
    table->columns.remove_node(node);
  }
  return 0;
}
