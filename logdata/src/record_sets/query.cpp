// The record set's life: construction, open with the column description,
// close, and the list of the database's queries.
#include "record_sets/query.h"

#include <strings.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/com_module.h"
#include "base/enter_cc.h"
#include "base/profiler.h"
#include "connection/database.h"
#include "connection/odbc_libs.h"
#include "connection/odbc_text.h"
#include "interfaces/harbelt_ids.h"
#include "module/engine_ini.h"
#include "module/engine_locks.h"
#include "module/engine_log.h"

namespace {

std::atomic<uint32_t> query_serials{0};

// One text attribute of a result column into a 128-byte buffer.
bool column_text(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT attribute, char* buf) {
  auto attr = ODBC_ENTRY(SQLColAttributeA);
  SQLSMALLINT length = 0;
  buf[0] = '\0';
  return attr && sql_succeeded(attr(stmt, column, attribute, buf, 128, &length, nullptr));
}

uint32_t read_failure_limit() {
  _string text = ini_read_string("Logging", "MaxQueryLogFailedRecord", "10");
  int limit = std::atoi(text.c_str());
  return limit > 0 ? static_cast<uint32_t>(limit) : 10;
}

}  // namespace

query::query() : serial(++query_serials) {
  com_module::lock(true);
  sql = "";
  reset_state();
}

query::~query() {
  if (db) {
    __enter_cc__ hold(query_list_lock());
    db->open_queries().erase(serial);
  }
  close();
  com_module::unlock(true);
}

IUnknown* query::find_interface(REFIID iid) {
  if (iid == IID_harbelt_log || iid == IID_harbelt_log2) return static_cast<harbelt_log2*>(this);
  if (iid == IID_harbelt_log_damage) return static_cast<harbelt_log_damage*>(this);
  return com_unknown::find_interface(iid);
}

void query::attach(database* owner, const char* statement, uint32_t flags) {
  sql = statement ? statement : "";
  open_flags = flags;
  if (db == owner) return;
  if (db) {
    __enter_cc__ hold(query_list_lock());
    db->open_queries().erase(serial);
  }
  db = owner;
  if (db) {
    __enter_cc__ hold(query_list_lock());
    db->open_queries()[serial] = this;
  }
}

void query::forget_database() {
  close();
  db = nullptr;
}

void query::forget_statement() {
  SQLHSTMT closing = nullptr;
  {
    std::lock_guard guard(stmt_lock);
    closing = std::exchange(stmt, nullptr);
  }
  if (!closing) return;
  if (auto free_handle = ODBC_ENTRY(SQLFreeHandle)) free_handle(SQL_HANDLE_STMT, closing);
  opened = false;
  write_data_log("[%08x]Close query with its connection", serial);
}

void query::reset_state() {
  opened = false;
  bookmark_length = 0;
  mode = qmNone;
  position = -1;
  failure_count = 0;
  bookmark = 0xFFFFFFFF;
  bookmark_indicator = 0;
  record_size_field = nullptr;
  watch = {};
  empty = false;
  timed_out = false;
  refused = false;
  damaged = false;
  failure_limit = read_failure_limit();
}

void query::reset_fields() {
  for (auto* n = fields.first; n; n = n->next) n->data->reset();
}

void query::close() {
  SQLHSTMT closing = nullptr;
  {
    std::lock_guard guard(stmt_lock);
    closing = std::exchange(stmt, nullptr);
  }
  // Freeing the statement drops its bindings.
  bindings_left = false;
  append_bindings.clear();
  if (closing) {
    if (auto close_cursor = ODBC_ENTRY(SQLCloseCursor)) close_cursor(closing);
    if (auto free_handle = ODBC_ENTRY(SQLFreeHandle)) free_handle(SQL_HANDLE_STMT, closing);
    write_data_log("[%08x]Close query", serial);
  }
  fields_by_id.clear();
  fields_by_column.clear();
  fields.clear();
  reset_state();
}

int32_t query::open() {
  PROFILE_SCOPE("query::open");
  close();
  if (!db || !db->is_connected()) return -1;
  auto alloc = ODBC_ENTRY(SQLAllocHandle);
  SQLHSTMT opening = nullptr;
  SQLRETURN rc = alloc ? alloc(SQL_HANDLE_STMT, db->connection(), &opening) : SQL_ERROR;
  if (!sql_succeeded(rc)) return rc == SQL_SUCCESS ? -1 : rc;
  {
    std::lock_guard guard(stmt_lock);
    stmt = opening;
  }
  write_data_log("[%08x]Opening query(%s)...", serial, sql.c_str());

  auto set_attr = ODBC_ENTRY(SQLSetStmtAttrA);
  struct attribute {
    SQLINTEGER id;
    SQLULEN value;
    const char* failure;
  } const attributes[] = {
      {SQL_ATTR_CURSOR_TYPE, SQL_CURSOR_KEYSET_DRIVEN, "[%08x]Open query failed. Can't set keyset cursor. Description:"},
      {SQL_ATTR_CONCURRENCY, (open_flags & 2) ? SQL_CONCUR_READ_ONLY : SQL_CONCUR_LOCK,
       "[%08x]Open query failed. Can't set concurency lock. Description:"},
      {SQL_ATTR_USE_BOOKMARKS, SQL_UB_ON, "[%08x]Open query failed. Can't set bookmark support. Description:"},
  };
  for (const auto& a : attributes) {
    rc = set_attr ? set_attr(stmt, a.id, reinterpret_cast<SQLPOINTER>(a.value), SQL_IS_INTEGER) : SQL_ERROR;
    if (!sql_succeeded(rc)) {
      write_data_log(a.failure, serial);
      log_diagnostics(SQL_HANDLE_STMT, stmt, false, nullptr);
      return rc;
    }
  }

  if (outside_limit) {
    // Never run without both: refused when the driver does not take them.
    const attribute outside[] = {
        {SQL_ATTR_HB_RESTRICTED_READ, 1, "[%08x]Open query failed. Can't set restricted reading. Description:"},
        {SQL_ATTR_QUERY_TIMEOUT, outside_limit, "[%08x]Open query failed. Can't set time limit. Description:"},
    };
    for (const auto& a : outside) {
      rc = set_attr ? set_attr(stmt, a.id, reinterpret_cast<SQLPOINTER>(a.value), SQL_IS_UINTEGER) : SQL_ERROR;
      if (!sql_succeeded(rc)) {
        write_data_log(a.failure, serial);
        log_diagnostics(SQL_HANDLE_STMT, stmt, false, nullptr);
        return rc == SQL_SUCCESS_WITH_INFO ? SQL_ERROR : rc;
      }
    }
  }

  auto exec = ODBC_ENTRY(SQLExecDirectA);
  rc = exec ? exec(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS) : SQL_ERROR;
  if (rc != SQL_SUCCESS) {
    timed_out = has_sql_state(SQL_HANDLE_STMT, stmt, "HYT00");
    refused = has_sql_state(SQL_HANDLE_STMT, stmt, "42000");
    note_damage();
    write_data_log("[%08x]Open query failed. Can't execute query. Description:", serial);
    log_diagnostics(SQL_HANDLE_STMT, stmt, false, nullptr);
    return rc;
  }

  opened = true;
  if (int32_t described = describe_columns(); described != 0) {
    close();
    return described;
  }

  auto attr = ODBC_ENTRY(SQLColAttributeA);
  SQLLEN length = 0;
  if (!attr || !sql_succeeded(attr(stmt, 0, SQL_DESC_OCTET_LENGTH, nullptr, 0, nullptr, &length))) length = 0;
  bookmark_length = static_cast<uint16_t>(length);

  write_data_log("[%08x]Open query success.", serial);
  move_first();
  return 0;
}

int32_t query::describe_columns() {
  __enter_cc__ hold(table_cache_lock());
  auto count_columns = ODBC_ENTRY(SQLNumResultCols);
  SQLSMALLINT count = 0;
  SQLRETURN rc = count_columns ? count_columns(stmt, &count) : SQL_ERROR;
  if (!sql_succeeded(rc)) return rc == SQL_SUCCESS ? -1 : rc;
  for (SQLSMALLINT column = 1; column <= count; ++column) {
    char base_table[128], base_column[128], label[128], type_name[128];
    if (!column_text(stmt, column, SQL_DESC_BASE_TABLE_NAME, base_table) ||
        !column_text(stmt, column, SQL_DESC_BASE_COLUMN_NAME, base_column) ||
        !column_text(stmt, column, SQL_DESC_NAME, label) || !column_text(stmt, column, SQL_DESC_TYPE_NAME, type_name))
      continue;
    auto* field = new query_field;
    snprintf_z(field->table, sizeof field->table, "%s", base_table);
    snprintf_z(field->name, sizeof field->name, "%s", base_column);
    snprintf_z(field->label, sizeof field->label, "%s", label);
    snprintf_z(field->type_name, sizeof field->type_name, "%s", type_name);
    field->column = column;
    fields.add(field);

    if (raw_table_info* cached = db->find_table(base_table)) {
      if (raw_column_info* c = find_column(cached, base_column)) {
        field->field_id = c->field_id;
        field->type_code = c->type_code;
      }
    } else {
      // An expression or an alias: the column's name decides, last match wins.
      for (table_node* t = db->tables().first; t; t = t->next) {
        for (column_node* c = t->data->columns.first; c; c = c->next) {
          if (strcasecmp(c->data->name, base_column) != 0) continue;
          snprintf_z(field->table, sizeof field->table, "%s", t->data->name);
          field->field_id = c->data->field_id;
          field->type_code = c->data->type_code;
        }
      }
    }
    fields_by_id.insert(field, static_cast<uint32_t>(field->field_id));
    fields_by_column.insert(field, static_cast<uint32_t>(column));
  }
  return 0;
}

query_field* query::field_by_id(uint32_t field_id) const {
  auto* n = fields_by_id.find(field_id);
  return n ? n->value : nullptr;
}

query_field* query::field_by_column(int column) const {
  auto* n = fields_by_column.find(static_cast<uint32_t>(column));
  return n ? n->value : nullptr;
}

void query::failure_line(const char* text) {
  if (failure_count > failure_limit) return;
  ++failure_count;
  write_data_log(text, serial);
  log_diagnostics(SQL_HANDLE_STMT, stmt, false, nullptr);
}

int32_t query::requery() {
  close();
  return open() != 0 ? 1 : 0;
}

int32_t query::set_open(int open_it) {
  if (open_it == 1) return open() != 0 ? 1 : 0;
  close();
  return 0;
}

int32_t query::cancel() {
  std::lock_guard guard(stmt_lock);
  if (stmt)
    if (auto cancel_stmt = ODBC_ENTRY(SQLCancel)) cancel_stmt(stmt);
  return 0;
}

int32_t query::is_open(int* out) {
  if (!out) return E_INVALIDARG;
  *out = opened && stmt ? 1 : 0;
  return 0;
}

int32_t query::set_notify(int on) {
  notify = on == 1;
  return 0;
}

int32_t query::get_notify(int* out) {
  if (!out) return E_INVALIDARG;
  *out = notify ? 1 : 0;
  return 0;
}

com_unknown* create_query_object() { return new query; }
