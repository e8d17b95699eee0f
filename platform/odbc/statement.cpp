// Running statements and describing their results.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "access_dialect.h"
#include "currency_rewrite.h"
#include "date_markers.h"
#include "driver.h"
#include "expression_types.h"
#include "select_shape.h"

namespace hb::odbc {

namespace {

std::string first_word(const std::string& sql) {
  size_t a = sql.find_first_not_of(" \t\r\n(");
  if (a == std::string::npos) return {};
  size_t b = a;
  while (b < sql.size() && std::isalpha(static_cast<unsigned char>(sql[b]))) ++b;
  std::string w = sql.substr(a, b - a);
  for (auto& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return w;
}

// A column that is the min() or max() of a column has that column's type,
// and so has a sum or average of a currency column.
void aggregate_type(sqlite3* db, const min_max_shape& m, size_t i, column_info& c) {
  if (i >= m.columns.size() || m.columns[i].empty()) return;
  for (const auto& table : m.tables) {
    const char* decl = nullptr;
    if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), m.columns[i].c_str(), &decl, nullptr,
                                      nullptr, nullptr, nullptr) == SQLITE_OK) {
      column_info declared;
      set_declared_type(declared, decl ? decl : "", false);
      // A sum or average keeps only a currency column's type.
      const bool summed = m.functions[i] == "sum" || m.functions[i] == "avg";
      if (!summed || is_currency(declared.type)) {
        c.type = declared.type;
        c.size = declared.size;
      }
      return;
    }
  }
}

// Whole-number arithmetic that leaves 64 bits gives a real number, as in
// Access a Double: a column typed as such a sum is told by its value.
bool whole_sum_of_real(const column_info& c, const cell_value& v) {
  return c.type == access_type::bigint && v.type == SQLITE_FLOAT;
}

// The computed columns not typed yet take the type of the row's values.
void type_computed(std::vector<column_info>& cols, sqlite3_stmt* st) {
  for (size_t i = 0; i < cols.size(); ++i) {
    if (cols[i].type == access_type::expression) cols[i].type = computed_type(column_value(st, static_cast<int>(i)));
    else if (cols[i].type == access_type::bigint && whole_sum_of_real(cols[i], column_value(st, static_cast<int>(i))))
      cols[i].type = access_type::double_;
  }
}

bool has_computed(const std::vector<column_info>& cols) {
  return std::any_of(cols.begin(), cols.end(), [](const column_info& c) {
    return c.type == access_type::expression || c.type == access_type::bigint;
  });
}

// A table's column type, for typing expressions.
std::optional<access_type> declared_type(sqlite3* db, const std::string& table, const std::string& column) {
  const char* decl = nullptr;
  int autoinc = 0;
  if (sqlite3_table_column_metadata(db, nullptr, table.c_str(), column.c_str(), &decl, nullptr, nullptr, nullptr,
                                    &autoinc) != SQLITE_OK)
    return std::nullopt;
  return access_type_of(decl ? decl : "", autoinc != 0);
}

// Computed columns not typed as an aggregate of a column take the type of
// their expression, when it tells one.
void type_expressions(sqlite3* db, const std::vector<token>& sql, std::vector<column_info>& cols) {
  if (!has_computed(cols)) return;
  const auto types = select_column_types(sql, [db](const std::string& table, const std::string& column) {
    return declared_type(db, table, column);
  });
  if (types.size() != cols.size()) return;
  for (size_t i = 0; i < cols.size(); ++i)
    if (cols[i].type == access_type::expression && types[i]) cols[i].type = *types[i];
}

// sql: the statement's final tokens.
std::vector<column_info> describe(sqlite3* db, sqlite3_stmt* st, const std::vector<token>& sql) {
  std::vector<column_info> cols;
  const int n = sqlite3_column_count(st);
  std::optional<min_max_shape> aggregates;
  bool aggregates_read = false;
  for (int i = 0; i < n; ++i) {
    column_info c;
    c.name = sqlite3_column_name(st, i) ? sqlite3_column_name(st, i) : "";
    const char* table = sqlite3_column_table_name(st, i);
    const char* origin = sqlite3_column_origin_name(st, i);
    if (table && origin) {
      c.table = table;
      c.base_column = origin;
      const char* decl = nullptr;
      int autoinc = 0;
      sqlite3_table_column_metadata(db, sqlite3_column_database_name(st, i), table, origin, &decl,
                                    nullptr, nullptr, nullptr, &autoinc);
      set_declared_type(c, decl ? decl : "", autoinc != 0);
    } else {
      if (!aggregates_read) {
        aggregates = min_max_columns(sql);
        aggregates_read = true;
      }
      if (aggregates && aggregates->columns.size() == static_cast<size_t>(n))
        aggregate_type(db, *aggregates, static_cast<size_t>(i), c);
    }
    cols.push_back(c);
  }
  type_expressions(db, sql, cols);
  return cols;
}

// The statement kept for the next execution is only reset.
void done_with(stmt_handle* s, sqlite3_stmt* st) {
  if (st && st == s->cached) sqlite3_reset(st);
  else sqlite3_finalize(st);
}

// Steps a statement to its end; SQLCancel and the time-out end it when it may be interrupted.
int run_to_end(stmt_handle* s, sqlite3_stmt* st, bool interruptible) {
  step_scope stepping(s, interruptible);
  s->executing = true;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {}
  s->executing = false;
  return rc;
}

// Several statements from one text (a multi-column alter table) all apply or none.
SQLRETURN run_group(stmt_handle* s, const std::vector<std::string>& sql) {
  sqlite3* db = s->dbc->db;
  s->conn = db;
  std::lock_guard<std::mutex> guard(s->dbc->lock);
  bool interruptible = true;
  if (SQLRETURN r = begin_change_locked(s->dbc, s->diag, true, interruptible); r != SQL_SUCCESS) return r;
  bool outermost = false;
  SQLRETURN result = open_savepoint_locked(s->dbc, s->diag, "hb_group", outermost);
  if (result != SQL_SUCCESS) {
    end_change_locked(s->dbc);
    return result;
  }
  for (const auto& text : sql) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, text.c_str(), static_cast<int>(text.size()), &st, nullptr);
    if (rc == SQLITE_OK) rc = run_to_end(s, st, interruptible);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      step_error(s, db, rc);
      result = SQL_ERROR;
      break;
    }
  }
  if (close_savepoint_locked(s->dbc, s->diag, "hb_group", outermost, result != SQL_SUCCESS) != SQL_SUCCESS)
    result = SQL_ERROR;
  end_change_locked(s->dbc);
  return result;
}

// Each row of a parameter array is one change of the statement: the
// statement itself with its markers bound to the row.
struct array_run {
  size_t failed_row = SIZE_MAX;
  size_t processed = 0;
  SQLLEN changes = 0;
};

// Runs the wanted rows in order and stops at the first one refused.
array_run run_rows(stmt_handle* s, sqlite3_stmt* st, int markers, bool interruptible) {
  sqlite3* db = s->dbc->db;
  const size_t rows = markers > 0 ? std::max<SQLULEN>(s->paramset_size, 1) : 1;
  array_run run;
  for (size_t row = 0; row < rows; ++row) {
    if (run.failed_row != SIZE_MAX || (markers > 0 && !param_row_wanted(s, row))) {
      if (s->param_status) s->param_status[row] = SQL_PARAM_UNUSED;
      continue;
    }
    ++run.processed;
    SQLRETURN row_result = markers > 0 ? bind_params(s, st, row, false) : SQL_SUCCESS;
    if (row_result == SQL_SUCCESS) {
      const int rc = run_to_end(s, st, interruptible);
      if (rc == SQLITE_DONE) run.changes += sqlite3_changes(db);
      else row_result = step_error(s, db, rc);
      sqlite3_reset(st);
    }
    if (s->param_status) s->param_status[row] = row_result == SQL_SUCCESS ? SQL_PARAM_SUCCESS : SQL_PARAM_ERROR;
    if (row_result != SQL_SUCCESS) {
      run.failed_row = row;
      if (rows > 1) s->diag.mark_row(static_cast<SQLLEN>(row) + 1);
    }
  }
  return run;
}

// A change: runs to its end inside the transaction its connection keeps,
// once for each row of the parameter set. A parameter array is one change:
// when a row is refused, the rows before it are undone and none after it
// runs, so the call fails with that row's diagnostic and nothing of the
// array stays. A commit of the array that fails fails the call the same way.
SQLRETURN run_change(stmt_handle* s, sqlite3_stmt* st, const std::string& sql, int markers) {
  std::unique_lock<std::mutex> guard(s->dbc->lock);
  bool interruptible = true;
  // A change with a time limit must be able to end alone.
  SQLRETURN r = begin_change_locked(s->dbc, s->diag, s->query_timeout > 0, interruptible);
  if (r != SQL_SUCCESS) {
    done_with(s, st);
    return r;
  }
  const bool array = markers > 0 && s->paramset_size > 1;
  bool outermost = false;
  if (array && (r = open_savepoint_locked(s->dbc, s->diag, "hb_array", outermost)) != SQL_SUCCESS) {
    done_with(s, st);
    end_change_locked(s->dbc);
    return r;
  }
  const array_run run = run_rows(s, st, markers, interruptible);
  bool failed = run.failed_row != SIZE_MAX;
  if (array) {
    const bool kept = close_savepoint_locked(s->dbc, s->diag, "hb_array", outermost, failed) == SQL_SUCCESS;
    // Rows that ran are not kept when a row was refused after them (they
    // were not used), nor when the array's commit failed (they failed with it).
    if (s->param_status && (failed || !kept))
      for (size_t row = 0; row < std::min<size_t>(run.failed_row, s->paramset_size); ++row)
        if (s->param_status[row] == SQL_PARAM_SUCCESS) s->param_status[row] = failed ? SQL_PARAM_UNUSED : SQL_PARAM_ERROR;
    failed = failed || !kept;
  }
  done_with(s, st);
  end_change_locked(s->dbc);
  guard.unlock();
  if (s->params_processed) *s->params_processed = run.processed;
  if (failed) return SQL_ERROR;
  const std::string verb = first_word(sql);
  if (verb == "insert" || verb == "update" || verb == "delete" || verb == "replace") {
    s->row_count = run.changes;
    // Only a searched update or delete that touched nothing says "no data".
    if (s->row_count == 0 && (verb == "update" || verb == "delete")) return SQL_NO_DATA;
  }
  return SQL_SUCCESS;
}

bool same_name(const std::string& a, const std::string& b) {
  return strcasecmp(a.c_str(), b.c_str()) == 0;
}

// A keyset: the rowids of the result, read now; rows are read when fetched.
bool open_keyset(stmt_handle* s, int markers) {
  auto shape = single_table_select(s->sql_tokens);
  if (!shape) return false;
  // Markers must all lie after FROM, where the keys' statement takes them.
  if (markers > 0 && shape->select_list.find('?') != std::string::npos) return false;
  for (const auto& c : s->columns)
    if (c.table.empty() || !same_name(c.table, shape->table)) return false;
  sqlite3* db = s->conn;
  const std::string keys_sql = "SELECT rowid FROM " + shape->after_from;
  const std::string row_sql =
      "SELECT " + shape->select_list + " FROM " + shape->table_part + " WHERE rowid=?";
  sqlite3_stmt* keys = nullptr;
  if (sqlite3_prepare_v2(db, keys_sql.c_str(), -1, &keys, nullptr) != SQLITE_OK ||
      sqlite3_bind_parameter_count(keys) != markers) {
    sqlite3_finalize(keys);
    return false;
  }
  if (markers > 0 && bind_params(s, keys, 0, true) != SQL_SUCCESS) {
    sqlite3_finalize(keys);
    return true;  // the error is in the diagnostics
  }
  if (sqlite3_prepare_v2(db, row_sql.c_str(), -1, &s->row_stmt, nullptr) != SQLITE_OK) {
    sqlite3_finalize(keys);
    sqlite3_finalize(s->row_stmt);
    s->row_stmt = nullptr;
    return false;
  }
  step_scope stepping(s, true);
  s->executing = true;
  int rc;
  sqlite3_int64 last = 0;
  while ((rc = sqlite3_step(keys)) == SQLITE_ROW) {
    sqlite3_int64 k = sqlite3_column_int64(keys, 0);
    if (k < last) s->keys_sorted = false;
    last = k;
    s->keys.push_back(k);
  }
  s->executing = false;
  if (rc != SQLITE_DONE) {
    step_error(s, db, rc);
    s->keys.clear();
  }
  sqlite3_finalize(keys);
  s->deleted.assign(s->keys.size(), 0);
  s->table = shape->table;
  return true;
}

}  // namespace

void close_cursor(stmt_handle* s) {
  if (s->live && s->live == s->cached) sqlite3_reset(s->live);
  else sqlite3_finalize(s->live);
  sqlite3_finalize(s->row_stmt);
  sqlite3_finalize(s->bulk_stmt);
  s->live = s->row_stmt = s->bulk_stmt = nullptr;
  s->conn = nullptr;
  s->bulk_op = 0;
  s->bulk_columns.clear();
  s->rows.clear();
  s->keys.clear();
  s->deleted.clear();
  s->key_index.clear();
  s->keys_sorted = true;
  s->table.clear();
  s->columns.clear();
  s->cursor = s->executed_kind = cursor_kind::none;
  s->stepped_ahead = 0;
  s->position = -1;
  s->current.clear();
  s->has_current = s->current_deleted = false;
  s->getdata_column = -1;
  s->getdata_offset = 0;
}

void drop_cached(stmt_handle* s) {
  sqlite3_finalize(s->cached);
  s->cached = nullptr;
  s->cached_conn = nullptr;
  s->cached_columns.clear();
}

void release_statement(stmt_handle* s) {
  close_cursor(s);
  drop_cached(s);
  s->dae.clear();
  s->sql.clear();
  s->sql_tokens.clear();
  s->prepared = false;
  s->prepared_columns.clear();
}

namespace {

// The connection a statement runs on, ready for it: a read-only statement
// first commits what its ODBC connection (and any other of this process)
// holds back, so it sees every change made before it started.
sqlite3* connection_for(stmt_handle* s, route_kind route) {
  commit_held_back(s->dbc, route != route_kind::main);
  if (route == route_kind::main) return s->dbc->db;
  sqlite3* conn = read_connection(s->dbc, route, s->diag, s->cached_conn);
  if (!conn) return nullptr;
  if (route == route_kind::restricted) refresh_readable_tables(s->dbc);
  return conn;
}

SQLRETURN refused(stmt_handle* s) {
  return s->diag.add("42000", -1, "not authorized");
}

// Prepares the statement on the connection its route names; a text that
// turns out to change something goes to the main connection.
SQLRETURN prepare_routed(stmt_handle* s, const std::string& sql, sqlite3_stmt** out) {
  *out = nullptr;
  const route_kind route = route_of(s);
  sqlite3* db = connection_for(s, route);
  if (!db) return SQL_ERROR;
  // The statement of the last execution serves again on the connection it
  // ran on: the route's, or the main one for a text that changes something.
  if (s->cached && route != route_kind::restricted &&
      (s->cached_conn == db || (s->cached_conn == s->dbc->db && !sqlite3_stmt_readonly(s->cached)))) {
    sqlite3_reset(s->cached);
    s->conn = s->cached_conn;
    *out = s->cached;
    return SQL_SUCCESS;
  }
  drop_cached(s);
  if (route != route_kind::main) {
    // A second connection notices a changed schema only when a statement
    // steps: a table made anew on the main connection would otherwise be
    // described as it was.
    driver_query = true;
    sqlite3_exec(db, "SELECT 1 FROM sqlite_master WHERE 0", nullptr, nullptr, nullptr);
    driver_query = false;
  }
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc == SQLITE_OK && st && !sqlite3_stmt_readonly(st) && route != route_kind::main) {
    sqlite3_finalize(st);
    st = nullptr;
    if (route == route_kind::restricted) return refused(s);
    db = s->dbc->db;
    rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr);
  }
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    return sqlite_error(s->diag, db, rc);
  }
  if (!st) return s->diag.add("42000", -3500, "Invalid SQL statement");
  s->conn = db;
  *out = st;
  if (route != route_kind::restricted) {
    s->cached = st;
    s->cached_conn = db;
    if (sqlite3_column_count(st) > 0) s->cached_columns = describe(db, st, s->sql_tokens);
  }
  return SQL_SUCCESS;
}

// Reads every row now: static cursors, and keysets that name no single table's rows.
SQLRETURN read_snapshot(stmt_handle* s, sqlite3_stmt* st) {
  int rc;
  SQLRETURN read = SQL_SUCCESS;
  {
    step_scope stepping(s, true);
    s->executing = true;
    while (read == SQL_SUCCESS && (rc = sqlite3_step(st)) == SQLITE_ROW) {
      value_row row;
      read = read_row(s, st, row);
      s->rows.push_back(std::move(row));
    }
    s->executing = false;
  }
  if (read != SQL_SUCCESS || rc != SQLITE_DONE) {
    SQLRETURN r = read != SQL_SUCCESS ? read : step_error(s, s->conn, rc);
    done_with(s, st);
    close_cursor(s);
    return r;
  }
  done_with(s, st);
  for (size_t i = 0; !s->rows.empty() && i < s->columns.size(); ++i) {
    if (s->columns[i].type == access_type::expression) s->columns[i].type = computed_type(s->rows[0][i]);
    else if (whole_sum_of_real(s->columns[i], s->rows[0][i])) s->columns[i].type = access_type::double_;
  }
  s->cursor = s->executed_kind = cursor_kind::static_rows;
  return SQL_SUCCESS;
}

// A forward cursor with computed columns reads its first row now, so they
// are typed by their values before the client describes them; the fetch
// hands that row out.
SQLRETURN step_ahead(stmt_handle* s) {
  int rc;
  {
    step_scope stepping(s, true);
    s->executing = true;
    rc = sqlite3_step(s->live);
    s->executing = false;
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    SQLRETURN r = step_error(s, s->conn, rc);
    close_cursor(s);
    return r;
  }
  if (rc == SQLITE_ROW) type_computed(s->columns, s->live);
  s->stepped_ahead = rc;
  return SQL_SUCCESS;
}

// A prepared select describes its computed columns by the first row it
// would give (markers not bound yet read as NULL).
void type_prepared(stmt_handle* s, sqlite3_stmt* st) {
  if (!has_computed(s->prepared_columns) || !sqlite3_stmt_readonly(st)) return;
  int rc;
  {
    step_scope stepping(s, true);
    s->executing = true;
    rc = sqlite3_step(st);
    s->executing = false;
  }
  if (rc == SQLITE_ROW) type_computed(s->prepared_columns, st);
  sqlite3_reset(st);
}

// SQLite ends a statement at its first NUL, and would run it without
// what follows (a delete's condition): a NUL inside the text is refused.
// NULs that only end it (a length that counts the terminator) are dropped.
bool statement_without_terminator(const std::string& given, std::string& text, std::string& error) {
  const size_t last = given.find_last_not_of('\0');
  text = given.substr(0, last == std::string::npos ? 0 : last + 1);
  if (text.find('\0') == std::string::npos) return true;
  error = "Invalid character in SQL statement: it holds a NUL";
  return false;
}

// The statement in SQLite's words, its currency amounts as the file keeps
// them, its texts compared ignoring case. The client's text is read once:
// each rule after the dialect's works on the same tokens, and the text
// SQLite prepares is printed from them at the end.
bool rewrite_statement(stmt_handle* s, const std::string& given, std::string& error) {
  std::string text;
  if (!statement_without_terminator(given, text, error)) return false;
  sqlite_statement rewritten;
  if (!rewrite_access_sql(text, rewritten, error)) return false;
  s->sql = std::move(rewritten.texts);
  s->sql_tokens.clear();
  std::vector<token>& t = rewritten.tokens;
  if (s->sql.empty() && s->dbc->db) {
    sqlite3* db = s->dbc->db;
    const std::string table = statement_table(t);
    scale_currency_literals(s->dbc, t, table);
    keep_written_values(s->dbc, t, table);
    exact_currency(t, [db](const std::string& table, const std::string& column) {
      return declared_type(db, table, column);
    }, !table.empty());
    mark_date_markers(t);
    // Before the text rules add their COLLATE words, so each marker is
    // still seen beside its column.
    describe_markers(s, t, table);
    fold_statement_texts(s->dbc, t);
  } else {
    describe_markers(s, t, {});
  }
  if (s->sql.empty()) {
    s->sql = {print(t)};
    s->sql_tokens = std::move(t);
  }
  return true;
}

}  // namespace

SQLRETURN prepare_text(stmt_handle* s, const std::string& text) {
  s->prepared = false;
  s->sql.clear();
  s->sql_tokens.clear();
  s->markers = 0;
  s->dates_bound.clear();  // of the last text's execution
  drop_cached(s);
  if (text.size() > kMaxStatementBytes)
    return s->diag.add("42000", -1, "Statement is longer than " +
                                        std::to_string(kMaxStatementBytes) + " bytes");
  std::string error;
  if (!rewrite_statement(s, text, error)) return s->diag.add("42000", -3500, error);
  s->prepared_columns.clear();
  if (s->sql.size() == 1) {
    sqlite3* db = connection_for(s, s->restricted ? route_kind::restricted : route_kind::main);
    if (!db) return SQL_ERROR;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, s->sql[0].c_str(), -1, &st, nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_finalize(st);
      return sqlite_error(s->diag, db, rc);
    }
    if (!st) return s->diag.add("42000", -3500, "Invalid SQL statement");
    s->prepared_columns = describe(db, st, s->sql_tokens);
    s->markers = sqlite3_bind_parameter_count(st);
    type_prepared(s, st);
    sqlite3_finalize(st);
  }
  s->prepared = true;
  return SQL_SUCCESS;
}

SQLRETURN execute_prepared(stmt_handle* s) {
  close_cursor(s);
  s->row_count = -1;
  arm_statement(s);
  if (s->sql.size() > 1) return s->restricted ? refused(s) : run_group(s, s->sql);
  const std::string& sql = s->sql[0];
  sqlite3_stmt* st = nullptr;
  if (SQLRETURN r = prepare_routed(s, sql, &st); r != SQL_SUCCESS) return r;
  const int markers = sqlite3_bind_parameter_count(st);
  s->markers = markers;
  note_dates_bound(s, markers);
  if (markers > 0) {
    if (SQLRETURN r = check_params_bound(s, markers); r != SQL_SUCCESS) {
      done_with(s, st);
      return r;
    }
    if (!s->dae.ready && collect_data_at_exec(s, markers)) {
      done_with(s, st);
      s->dae.active = true;
      return SQL_NEED_DATA;
    }
  }
  if (sqlite3_column_count(st) == 0) {
    if (s->conn == s->dbc->db) return run_change(s, st, sql, markers);
    done_with(s, st);  // nothing to read: not for a read-only connection
    return refused(s);
  }
  if (markers > 0) {
    if (s->paramset_size > 1) {
      done_with(s, st);
      return s->diag.add("HYC00", 0, "A statement that returns rows takes one set of parameters");
    }
    if (SQLRETURN r = bind_params(s, st, 0, true); r != SQL_SUCCESS) {
      done_with(s, st);
      return r;
    }
    if (s->param_status) s->param_status[0] = SQL_PARAM_SUCCESS;
    if (s->params_processed) *s->params_processed = 1;
  }

  sqlite3* db = s->conn;
  if (db == s->dbc->db && !s->dbc->autocommit) {
    std::lock_guard<std::mutex> guard(s->dbc->lock);
    if (SQLRETURN r = begin_read_locked(s->dbc, s->diag); r != SQL_SUCCESS) {
      done_with(s, st);
      return r;
    }
  }
  s->columns = st == s->cached ? s->cached_columns : describe(db, st, s->sql_tokens);
  s->position = -1;
  if (s->cursor_type == SQL_CURSOR_KEYSET_DRIVEN) {
    if (open_keyset(s, markers)) {
      done_with(s, st);
      if (!s->diag.records.empty()) {
        close_cursor(s);
        return SQL_ERROR;
      }
      s->cursor = s->executed_kind = cursor_kind::keyset;
      return SQL_SUCCESS;
    }
  }
  if (s->cursor_type == SQL_CURSOR_FORWARD_ONLY) {
    s->live = st;
    s->cursor = s->executed_kind = cursor_kind::forward;
    return has_computed(s->columns) ? step_ahead(s) : SQL_SUCCESS;
  }
  return read_snapshot(s, st);
}

}  // namespace hb::odbc

using namespace hb::odbc;

namespace {
const std::vector<column_info>& result_columns(stmt_handle* s) {
  return s->cursor != cursor_kind::none ? s->columns : s->prepared_columns;
}
}  // namespace

SQLRETURN SQL_API SQLPrepare(SQLHSTMT h, SQLCHAR* text, SQLINTEGER len) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!text) return s->diag.add("HY009", 0, "Invalid use of null pointer");
  close_cursor(s);
  return prepare_text(s, arg_string(text, len));
}

SQLRETURN SQL_API SQLExecute(SQLHSTMT h) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!s->prepared) return s->diag.add("HY010", 0, "Function sequence error");
  s->dae.clear();
  return execute_prepared(s);
}

SQLRETURN SQL_API SQLExecDirect(SQLHSTMT h, SQLCHAR* text, SQLINTEGER len) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!text) return s->diag.add("HY009", 0, "Invalid use of null pointer");
  close_cursor(s);
  if (len != SQL_NTS && len < 0) return s->diag.add("HY090", 0, "Invalid string or buffer length");
  const std::string sql = arg_string(text, len);
  if (sql.size() > kMaxStatementBytes)
    return s->diag.add("42000", -1, "Statement is longer than " +
                                        std::to_string(kMaxStatementBytes) + " bytes");
  std::string error;
  s->prepared_columns.clear();
  if (!rewrite_statement(s, sql, error)) {
    s->prepared = false;
    return s->diag.add("42000", -3500, error);
  }
  s->prepared = true;
  s->markers = 0;
  drop_cached(s);
  s->dae.clear();
  return execute_prepared(s);
}

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT h, SQLSMALLINT* count) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (count) *count = static_cast<SQLSMALLINT>(result_columns(s).size());
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT h, SQLLEN* count) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (count) *count = s->row_count;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDescribeCol(SQLHSTMT h, SQLUSMALLINT col, SQLCHAR* name, SQLSMALLINT size,
                                 SQLSMALLINT* name_len, SQLSMALLINT* type, SQLULEN* column_size,
                                 SQLSMALLINT* digits, SQLSMALLINT* nullable) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  const auto& cols = result_columns(s);
  if (col == 0) {
    if (s->use_bookmarks == SQL_UB_OFF) return s->diag.add("07009", 0, "Invalid descriptor index");
    if (type) *type = SQL_INTEGER;
    if (column_size) *column_size = 4;
    if (digits) *digits = 0;
    if (nullable) *nullable = SQL_NO_NULLS;
    return put_string(s->diag, "", name, size, name_len);
  }
  if (col > cols.size()) return s->diag.add("07009", 0, "Invalid descriptor index");
  const column_info& c = cols[col - 1];
  if (type) *type = sql_type_of(c.type);
  if (column_size) *column_size = static_cast<SQLULEN>(column_size_of(c));
  if (digits) *digits = fraction_digits(c.type);
  if (nullable) *nullable = c.type == access_type::counter ? SQL_NO_NULLS : SQL_NULLABLE;
  return put_string(s->diag, c.name, name, size, name_len);
}

SQLRETURN SQL_API SQLColAttribute(SQLHSTMT h, SQLUSMALLINT col, SQLUSMALLINT field,
                                  SQLPOINTER text, SQLSMALLINT size, SQLSMALLINT* len,
                                  SQLLEN* number) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  const auto& cols = result_columns(s);
  auto str = [&](const std::string& v) {
    return put_string(s->diag, v, static_cast<SQLCHAR*>(text), size, len);
  };
  auto num = [&](SQLLEN v) {
    if (number) *number = v;
    return SQL_SUCCESS;
  };
  if (field == SQL_DESC_COUNT || field == SQL_COLUMN_COUNT) return num(static_cast<SQLLEN>(cols.size()));
  column_info bookmark;
  const column_info* c = nullptr;
  if (col == 0) {
    if (s->use_bookmarks == SQL_UB_OFF) return s->diag.add("07009", 0, "Invalid descriptor index");
    bookmark.type = access_type::integer;
    c = &bookmark;
  } else if (col <= cols.size()) {
    c = &cols[col - 1];
  } else {
    return s->diag.add("07009", 0, "Invalid descriptor index");
  }
  switch (field) {
    case SQL_DESC_NAME:
    case SQL_DESC_LABEL:
    case SQL_COLUMN_NAME: return str(c->name);
    case SQL_DESC_BASE_TABLE_NAME:
    case SQL_DESC_TABLE_NAME: return str(c->table);
    case SQL_DESC_BASE_COLUMN_NAME: return str(c->base_column);
    case SQL_DESC_TYPE_NAME: return str(col == 0 ? "" : access_type_name(c->type));
    case SQL_DESC_CATALOG_NAME:
    case SQL_DESC_SCHEMA_NAME:
    case SQL_DESC_LITERAL_PREFIX:
    case SQL_DESC_LITERAL_SUFFIX:
    case SQL_DESC_LOCAL_TYPE_NAME: return str("");
    case SQL_DESC_OCTET_LENGTH:
    case SQL_DESC_LENGTH:
    case SQL_COLUMN_LENGTH:
    case SQL_DESC_PRECISION:
      // A date's length is its text's, to the millisecond; its precision the
      // digits of its fraction of a second.
      if (c->type == access_type::datetime && field == SQL_DESC_PRECISION) return num(fraction_digits(c->type));
      if (c->type == access_type::datetime && field != SQL_DESC_OCTET_LENGTH) return num(column_size_of(*c));
      return num(is_currency(c->type) ? 19 : octet_length_of(*c));
    case SQL_COLUMN_PRECISION: return num(column_size_of(*c));
    case SQL_DESC_DISPLAY_SIZE: return num(display_size_of(*c));
    case SQL_DESC_TYPE:
    case SQL_DESC_CONCISE_TYPE: return num(sql_type_of(c->type));
    case SQL_DESC_SCALE:
    case SQL_COLUMN_SCALE: return num(fraction_digits(c->type));
    case SQL_DESC_NULLABLE:
    case SQL_COLUMN_NULLABLE:
      return num(col == 0 || c->type == access_type::counter ? SQL_NO_NULLS : SQL_NULLABLE);
    case SQL_DESC_AUTO_UNIQUE_VALUE: return num(c->type == access_type::counter);
    case SQL_DESC_UNSIGNED: return num(c->type == access_type::byte);
    case SQL_DESC_CASE_SENSITIVE: return num(SQL_FALSE);
    case SQL_DESC_FIXED_PREC_SCALE: return num(SQL_FALSE);
    case SQL_DESC_SEARCHABLE: return num(SQL_PRED_SEARCHABLE);
    case SQL_DESC_UNNAMED: return num(SQL_NAMED);
    case SQL_DESC_UPDATABLE:
      return num(c->table.empty() || s->concurrency == SQL_CONCUR_READ_ONLY
                     ? SQL_ATTR_READONLY : SQL_ATTR_WRITE);
    case SQL_DESC_NUM_PREC_RADIX: return num(0);
    default: return s->diag.add("HY091", 0, "Invalid descriptor field identifier");
  }
}

SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT h, SQLUSMALLINT option) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  switch (option) {
    case SQL_CLOSE: close_cursor(s); return SQL_SUCCESS;
    case SQL_UNBIND: s->bindings.clear(); return SQL_SUCCESS;
    case SQL_RESET_PARAMS: s->params.clear(); return SQL_SUCCESS;
    case SQL_DROP: return SQLFreeHandle(SQL_HANDLE_STMT, h);
    default: return s->diag.add("HY092", 0, "Invalid attribute/option identifier");
  }
}

SQLRETURN SQL_API SQLCloseCursor(SQLHSTMT h) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (s->cursor == cursor_kind::none) return s->diag.add("24000", 0, "Invalid cursor state");
  close_cursor(s);
  return SQL_SUCCESS;
}

// Called from another thread while the statement runs: only its cancel flag
// is touched here, which the progress handler reads while it steps.
SQLRETURN SQL_API SQLCancel(SQLHSTMT h) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  if (s->executing) s->cancel_requested = true;
  // A statement waiting for its data at execution is given up.
  if (s->dae.active) s->dae.clear();
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLMoreResults(SQLHSTMT h) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  return SQL_NO_DATA;
}
