// Schema changes: tables, columns and indexes made from the clients'
// descriptors, with the table cache and the settings kept in step.
#include <strings.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "base/enter_cc.h"
#include "connection/column_types.h"
#include "connection/database.h"
#include "connection/odbc_libs.h"
#include "connection/odbc_text.h"
#include "connection/statement_observer.h"
#include "connection/statement_text.h"
#include "module/engine_locks.h"
#include "module/engine_log.h"

namespace {

constexpr size_t table_statement_size = 4096;
constexpr size_t drop_table_statement_size = 256;
constexpr size_t index_statement_size = 1024;
constexpr uint32_t max_changed_columns = 99;

void to_lower(char* text) {
  for (char* p = text; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
}

bool statement_ok(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO || rc == SQL_NO_DATA; }

status16 status_of(SQLRETURN rc) { return statement_ok(rc) ? 0 : -1; }

// Appends "name type" for each column, "," between them.
bool append_column_list(char* sql, size_t size, const database::named_column* columns, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const char* type = get_column_type_text(columns[i].type_code);
    if (!type || !*columns[i].name) return false;
    if (i && !append_statement(sql, size, ",")) return false;
    if (!append_statement(sql, size, columns[i].name) || !append_statement(sql, size, " ") ||
        !append_statement(sql, size, type))
      return false;
  }
  return true;
}

database::named_column named(int32_t field_id, uint32_t type_code) {
  database::named_column c{};
  ::format_column_name(c.name, sizeof c.name, field_id, type_code);
  c.type_code = type_code;
  return c;
}

column_descriptor record_size_descriptor() {
  column_descriptor d;
  d.caption = const_cast<char*>("Record Size");
  d.field_id = 0;
  d.type_code = field_type::record_size;
  d.flags = 0;
  return d;
}

}  // namespace

SQLRETURN database::execute_statement(const char* statement, const char* failure_text) {
  if (!connected) return -1;
  auto alloc = ODBC_ENTRY(SQLAllocHandle);
  SQLHSTMT stmt = nullptr;
  SQLRETURN rc = alloc ? alloc(SQL_HANDLE_STMT, dbc, &stmt) : SQL_ERROR;
  if (!sql_succeeded(rc)) return rc == SQL_SUCCESS ? SQL_ERROR : rc;
  observe_statement(statement);
  auto exec = ODBC_ENTRY(SQLExecDirectA);
  rc = exec ? exec(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement)), SQL_NTS) : SQL_ERROR;
  if (rc != SQL_SUCCESS && rc != SQL_NO_DATA) {
    _string text = diagnostics_text(SQL_HANDLE_STMT, stmt);
    if (failure_text) {
      write_data_log_text(failure_text);
      write_data_log("Can't execute sql:'%s'. Error description:", statement);
      write_data_log_text(text.c_str());
    }
  }
  if (auto free_handle = ODBC_ENTRY(SQLFreeHandle)) free_handle(SQL_HANDLE_STMT, stmt);
  return rc;
}

status16 database::create_table_statement(const char* table, const named_column* columns, uint32_t count,
                                          const char* failure_text) {
  if (!connected) return -1;
  char sql[table_statement_size];
  if (!format_statement(sql, sizeof sql, "create table %s( ", table)) return -1;
  if (!append_column_list(sql, sizeof sql, columns, count)) return -1;
  const char* key = nullptr;
  for (uint32_t i = 0; i < count; ++i)
    if (columns[i].type_code == field_type::key) key = columns[i].name;
  if (key) {
    char clause[300];
    if (!format_statement(clause, sizeof clause, " , primary key (%s )", key)) return -1;
    if (!append_statement(sql, sizeof sql, clause)) return -1;
  }
  if (!append_statement(sql, sizeof sql, " )")) return -1;
  to_lower(sql);
  return status_of(execute_statement(sql, failure_text));
}

status16 database::drop_table_statement(const char* table, const char* failure_text) {
  char sql[drop_table_statement_size];
  if (!format_statement(sql, sizeof sql, "drop table %s", table)) return -1;
  return status_of(execute_statement(sql, failure_text));
}

status16 database::add_columns_statement(const char* table, const named_column* columns, uint32_t count,
                                         const char* failure_text) {
  if (!find_table(table)) return -1;
  char sql[table_statement_size];
  if (!format_statement(sql, sizeof sql, "alter table %s add ", table)) return -1;
  if (!append_column_list(sql, sizeof sql, columns, count)) return -1;
  to_lower(sql);
  return status_of(execute_statement(sql, failure_text));
}

status16 database::drop_columns_statement(const char* table, const raw_column_info* const* columns, uint32_t count,
                                          const char* failure_text) {
  if (!find_table(table)) return -1;
  char sql[table_statement_size];
  if (!format_statement(sql, sizeof sql, "alter table %s drop ", table)) return -1;
  for (uint32_t i = 0; i < count; ++i) {
    if (!*columns[i]->name) return -1;
    if (i && !append_statement(sql, sizeof sql, ",")) return -1;
    if (!append_statement(sql, sizeof sql, columns[i]->name)) return -1;
  }
  // Indexes of the columns go before the columns themselves.
  for (uint32_t i = 0; i < count; ++i)
    if (index_exists(table, columns[i]->field_id)) drop_index(table, columns[i]->field_id);
  to_lower(sql);
  return status_of(execute_statement(sql, failure_text));
}

bool database::index_exists(const char* table, int32_t field_id) {
  char name[300];
  snprintf_z(name, sizeof name, "%s_%d", table, field_id);
  for (auto* n = index_names.first; n; n = n->next)
    if (strcasecmp(n->data.c_str(), name) == 0) return true;
  return false;
}

status16 database::create_indexes(const char* table, const column_descriptor* columns, uint32_t count) {
  status16 result = 0;
  for (uint32_t i = 0; columns && i < count; ++i) {
    const column_descriptor& d = columns[i];
    if (!(d.flags & column_flag::indexed) || index_exists(table, d.field_id)) continue;
    char index[300], column[64], sql[index_statement_size];
    snprintf_z(index, sizeof index, "%s_%d", table, d.field_id);
    ::format_column_name(column, sizeof column, d.field_id, d.type_code);
    write_data_log("Creating index '%s' on table '%s'...", column, table);
    if (!format_statement(sql, sizeof sql, "CREATE INDEX %s ON %s ( %s ASC )", index, table, column) ||
        !statement_ok(execute_statement(sql, nullptr))) {
      write_data_log("Fail to create '%s' index.", index);
      result = -1;
      continue;
    }
    write_data_log("Create index '%s' success.", index);
    index_names.add(_string(index));
  }
  return result;
}

status16 database::drop_index(const char* table, int32_t field_id) {
  char index[300], sql[index_statement_size];
  snprintf_z(index, sizeof index, "%s_%d", table, field_id);
  write_data_log("Droping index '%s' on table '%s'...", index, table);
  if (!format_statement(sql, sizeof sql, "DROP INDEX %s on %s", index, table) ||
      !statement_ok(execute_statement(sql, nullptr))) {
    write_data_log("Fail to drop '%s' index.", index);
    return -1;
  }
  write_data_log("Drop index '%s' success.", index);
  for (auto* n = index_names.first; n; n = n->next) {
    if (strcasecmp(n->data.c_str(), index) == 0) {
      index_names.remove_node(n);
      break;
    }
  }
  return 0;
}

int32_t database::create_table(table_descriptor* d, table_node** out) {
  __enter_cc__ hold(table_cache_lock());
  if (out) *out = nullptr;
  if (!connected) return result_failed;
  if (!d || !d->name || d->column_count == 0xFFFFFFFFu) return E_INVALIDARG;
  std::vector<named_column> columns;
  for (uint32_t i = 0; d->columns && i < d->column_count; ++i)
    columns.push_back(named(d->columns[i].field_id, d->columns[i].type_code));
  columns.push_back(named(0, field_type::record_size));

  write_data_log("Creating data table '%s'...", d->name);
  if (create_table_statement(d->name, columns.data(), static_cast<uint32_t>(columns.size()),
                             "Create data table failed.") != 0)
    return result_failed;
  forget_columns(d->name, nullptr, 0, true);
  unregister_table(d->name);
  register_table(d);
  bool full = register_columns(d->name, d->columns, d->column_count) == 0;
  column_descriptor record_size = record_size_descriptor();
  full = register_columns(d->name, &record_size, 1) == 0 && full;
  if (out) find_table(d->name, out);
  if (full) write_data_log("Create data table '%s' success.", d->name);
  else write_data_log("Create data table '%s' success with info.", d->name);
  create_indexes(d->name, d->columns, d->column_count);
  return full ? result_ok : result_failed;
}

int32_t database::drop_table(table_node* node) {
  __enter_cc__ hold(table_cache_lock());
  if (!connected) return result_failed;
  if (!node) return E_INVALIDARG;
  // The node goes with the table: keep the name.
  char name[128];
  snprintf_z(name, sizeof name, "%s", node->data->name);
  write_data_log("Dropping data table '%s'...", name);
  if (drop_table_statement(name, "Drop data table failed.") != 0) return result_failed;
  bool ok = forget_columns(name, nullptr, 0, true) == 0;
  ok = unregister_table(name) == 0 && ok;
  if (ok) write_data_log("Drop data table '%s' success.", name);
  else write_data_log("Drop data table '%s' success with info.", name);
  return ok ? result_ok : result_failed;
}

int32_t database::add_columns(table_node* node, const column_descriptor* columns, uint32_t count) {
  __enter_cc__ hold(table_cache_lock());
  if (!connected) return result_failed;
  if (!node || !count || !columns) return E_INVALIDARG;
  const char* table = node->data->name;
  std::vector<named_column> named_columns;
  std::vector<int32_t> ids;
  for (uint32_t i = 0; i < count; ++i) {
    named_columns.push_back(named(columns[i].field_id, columns[i].type_code));
    ids.push_back(columns[i].field_id);
  }
  write_data_log("Creating data columns for table '%s'...", table);
  bool ok = add_columns_statement(table, named_columns.data(), count, "Creating data columns failed.") == 0;
  if (ok) {
    bool forgot = forget_columns(table, ids.data(), count, false) == 0;
    bool registered = register_columns(table, columns, count) == 0;
    ok = forgot && registered;
    if (ok) write_data_log("Create data columns for table '%s' success.", table);
    else write_data_log("Create data columns for table '%s' success with info.", table);
  }
  create_indexes(table, columns, count);
  return ok ? result_ok : result_failed;
}

int32_t database::drop_columns(table_node* node, const int32_t* field_ids, uint32_t count) {
  __enter_cc__ hold(table_cache_lock());
  if (!connected) return result_failed;
  if (!node || !count || !field_ids) return E_INVALIDARG;
  raw_table_info* table = node->data;
  std::vector<const raw_column_info*> columns;
  for (uint32_t i = 0; i < count; ++i) {
    const raw_column_info* column = find_column_by_id(table, field_ids[i]);
    if (!column) return result_failed;
    columns.push_back(column);
  }
  write_data_log("Droping data columns for table '%s'...", table->name);
  if (drop_columns_statement(table->name, columns.data(), count, "Drop data table columns failed.") != 0)
    return result_failed;
  bool ok = forget_columns(table->name, field_ids, count, false) == 0;
  if (ok) write_data_log("Drop data columns for table '%s' success.", table->name);
  else write_data_log("Drop data columns for table '%s' failed with info.", table->name);
  return ok ? result_ok : result_failed;
}

int32_t database::update_table(table_descriptor* d, table_node** out, uint32_t flags) {
  __enter_cc__ hold(table_cache_lock());
  if (!connected) return result_failed;
  if (!d || !d->name || !d->columns || !d->column_count) return E_INVALIDARG;
  if (!find_table(d->name)) return create_table(d, out);
  register_table(d);
  table_node* node = nullptr;
  raw_table_info* table = find_table(d->name, &node);
  if (!table) return E_FAIL;
  if (out) *out = node;
  bool failed = false;

  if (flags & 1) {
    std::vector<int32_t> ids;
    for (column_node* c = table->columns.first; c && ids.size() < max_changed_columns; c = c->next) {
      const raw_column_info* column = c->data;
      if (column->type_code == field_type::record_size || column->field_id == -1) continue;
      bool described = false;
      for (uint32_t i = 0; i < d->column_count; ++i)
        if (d->columns[i].field_id == column->field_id) described = true;
      if (!described) ids.push_back(column->field_id);
    }
    if (!ids.empty() && drop_columns(node, ids.data(), static_cast<uint32_t>(ids.size())) != 0) failed = true;
  }
  if (flags & 2) {
    std::vector<column_descriptor> missing;
    for (uint32_t i = 0; i < d->column_count && missing.size() < max_changed_columns; ++i)
      if (!find_column_by_id(table, d->columns[i].field_id)) missing.push_back(d->columns[i]);
    if (!missing.empty() && add_columns(node, missing.data(), static_cast<uint32_t>(missing.size())) != 0)
      failed = true;
    bool has_record_size = false;
    for (column_node* c = table->columns.first; c; c = c->next)
      if (c->data->type_code == field_type::record_size) has_record_size = true;
    if (!has_record_size) {
      column_descriptor record_size = record_size_descriptor();
      if (add_columns(node, &record_size, 1) != 0) failed = true;
      register_columns(table->name, &record_size, 1);
    }
  }
  register_columns(d->name, d->columns, d->column_count);
  create_indexes(d->name, d->columns, d->column_count);
  return failed ? result_failed : result_ok;
}

int32_t database::execute_sql(const char* statement) {
  if (!statement) return E_INVALIDARG;
  if (!connected) return result_failed;
  write_data_log("Executting direct '%s'...", statement);
  SQLRETURN rc = execute_statement(statement, "Execute direct failed.");
  if (rc != SQL_SUCCESS) return result_failed;
  write_data_log("Execute direct '%s' success.", statement);
  return result_ok;
}
