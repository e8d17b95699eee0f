// Filling the table cache from the ODBC catalogue and the settings file.
#include <cstring>

#include "base/enter_cc.h"
#include "connection/database.h"
#include "connection/odbc_libs.h"
#include "connection/odbc_text.h"
#include "module/engine_locks.h"
#include "module/engine_log.h"

namespace {

SQLHSTMT new_statement(SQLHDBC dbc) {
  auto alloc = ODBC_ENTRY(SQLAllocHandle);
  SQLHSTMT stmt = nullptr;
  if (!dbc || !alloc || !sql_succeeded(alloc(SQL_HANDLE_STMT, dbc, &stmt))) return nullptr;
  return stmt;
}

void free_statement(SQLHSTMT stmt) {
  if (!stmt) return;
  if (auto free_handle = ODBC_ENTRY(SQLFreeHandle)) free_handle(SQL_HANDLE_STMT, stmt);
}

bool fetch(SQLHSTMT stmt) {
  auto fetch_row = ODBC_ENTRY(SQLFetch);
  return fetch_row && sql_succeeded(fetch_row(stmt));
}

void get_text(SQLHSTMT stmt, SQLUSMALLINT column, char* buf, SQLLEN size) {
  buf[0] = '\0';
  SQLLEN indicator = 0;
  auto get_data = ODBC_ENTRY(SQLGetData);
  if (!get_data || !sql_succeeded(get_data(stmt, column, SQL_C_CHAR, buf, size, &indicator)) || indicator < 0)
    buf[0] = '\0';
}

}  // namespace

raw_table_info* database::find_table(const char* name, table_node** node) {
  return ::find_table(table_cache, name, node);
}

void database::clear_table_cache() {
  __enter_cc__ hold(table_cache_lock());
  table_cache.clear();
  index_names.clear();
}

// Appends the table's columns as the catalogue lists them.
void database::read_table_columns(SQLHSTMT stmt, raw_table_info* table) {
  auto columns = ODBC_ENTRY(SQLColumnsA);
  if (!columns) return;
  if (!sql_succeeded(columns(stmt, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(table->name), SQL_NTS,
                             nullptr, SQL_NTS)))
    return;
  while (fetch(stmt)) {
    auto* column = new raw_column_info;
    get_text(stmt, 4, column->name, sizeof column->name);
    get_text(stmt, 6, column->type_name, sizeof column->type_name);
    table->columns.add(column);
  }
  if (auto free_stmt = ODBC_ENTRY(SQLFreeStmt)) free_stmt(stmt, SQL_CLOSE);
}

// Appends the names of the table's own indexes ("<table>_<field id>").
void database::add_index_names_of(raw_table_info* table) {
  SQLHSTMT stmt = new_statement(dbc);
  auto statistics = ODBC_ENTRY(SQLStatisticsA);
  if (stmt && statistics &&
      sql_succeeded(statistics(stmt, nullptr, 0, nullptr, 0, reinterpret_cast<SQLCHAR*>(table->name), SQL_NTS,
                               SQL_INDEX_ALL, SQL_ENSURE))) {
    size_t length = std::strlen(table->name);
    while (fetch(stmt)) {
      char name[256];
      get_text(stmt, 6, name, sizeof name);
      if (std::strncmp(name, table->name, length) == 0) index_names.add(_string(name));
    }
  }
  free_statement(stmt);
}

void database::rebuild_index_names() {
  index_names.clear();
  for (table_node* n = table_cache.first; n; n = n->next) add_index_names_of(n->data);
}

void database::read_settings_of_cache() {
  for (table_node* n = table_cache.first; n; n = n->next) read_purge_entry(n->data);
  for (table_node* n = table_cache.first; n; n = n->next)
    for (column_node* c = n->data->columns.first; c; c = c->next) read_column_entry(c->data);
}

status16 database::create_list_table_cache() {
  __enter_cc__ hold(table_cache_lock());
  table_cache.clear();
  index_names.clear();
  if (!connected) return -1;
  auto alloc = ODBC_ENTRY(SQLAllocHandle);
  SQLHSTMT stmt = nullptr;
  SQLRETURN rc = alloc ? alloc(SQL_HANDLE_STMT, dbc, &stmt) : SQL_ERROR;
  if (!sql_succeeded(rc)) return rc == SQL_SUCCESS ? -1 : rc;
  auto tables = ODBC_ENTRY(SQLTablesA);
  rc = tables ? tables(stmt, nullptr, SQL_NTS, nullptr, SQL_NTS, nullptr, SQL_NTS,
                       reinterpret_cast<SQLCHAR*>(const_cast<char*>("'TABLE'")), SQL_NTS)
              : SQL_ERROR;
  if (!sql_succeeded(rc)) {
    write_data_log("Can't create list table cache. Error description:");
    log_diagnostics(SQL_HANDLE_STMT, stmt, false, nullptr);
    free_statement(stmt);
    return rc == SQL_SUCCESS ? -1 : rc;
  }
  SQLHSTMT column_stmt = new_statement(dbc);
  while (fetch(stmt)) {
    auto* table = new raw_table_info;
    get_text(stmt, 3, table->name, sizeof table->name);
    table_cache.add(table);
    if (column_stmt) read_table_columns(column_stmt, table);
  }
  free_statement(column_stmt);
  free_statement(stmt);
  write_data_log("Create list table cache success.");
  read_settings_of_cache();
  rebuild_index_names();
  return 0;
}

void database::cache_table_of_statement(const char* statement) {
  _string name = table_of_statement(statement);
  if (name.empty() || find_table(name.c_str())) return;
  auto* table = new raw_table_info;
  snprintf_z(table->name, sizeof table->name, "%s", name.c_str());
  if (SQLHSTMT stmt = new_statement(dbc)) {
    read_table_columns(stmt, table);
    free_statement(stmt);
  }
  if (table->columns.count == 0) {
    delete table;
    return;
  }
  table_cache.add(table);
  read_purge_entry(table);
  for (column_node* c = table->columns.first; c; c = c->next) read_column_entry(c->data);
  add_index_names_of(table);
  cleaner->add_table(table);
}
