// Second connections of the database file for statements that only read: the
// reader, and the restricted connection for statements whose text comes from
// another process. WAL gives each its own snapshot, so a long read on one of
// them never holds up the changes on the connection's own.
#include <strings.h>

#include <algorithm>
#include <cctype>

#include "access_functions.h"
#include "driver.h"

namespace hb::odbc {

bool case_less::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

namespace {

constexpr int kRestrictedValueBytes = 1 << 20;
constexpr int kRestrictedCacheKb = 2048;
constexpr int kRestrictedProgressOps = 100;

// A read of one of the ordinary tables of the main database, directly (not
// through a view). SQLite names the schema of each column it reads; a table
// read for none of its columns (count(*), a counter key alone, a keyset's
// rowids) comes once with an empty column and the schema as the statement
// wrote it, so none stands for the main database there: this connection can
// neither attach a database nor make a temporary table that could be meant.
bool readable_table(const dbc_handle* dbc, const char* table, const char* column, const char* database,
                    const char* view) {
  if (!table || !column || view) return false;
  const bool no_column = *column == '\0';
  const bool in_main = database ? strcasecmp(database, "main") == 0 : no_column;
  return in_main && dbc->readable_tables.count(table) != 0;
}

// Only reading the ordinary tables of the main database with the dialect's
// functions; nothing else.
int authorize_restricted(void* context, int action, const char* a, const char* b, const char* database,
                         const char* view) {
  if (driver_query) return SQLITE_OK;
  const auto* dbc = static_cast<const dbc_handle*>(context);
  switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE: return SQLITE_OK;
    case SQLITE_READ: return readable_table(dbc, a, b, database, view) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION: return restricted_may_call(b) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
  }
}

bool starts_a_query(const std::string& sql) {
  size_t a = sql.find_first_not_of(" \t\r\n(");
  if (a == std::string::npos) return false;
  size_t b = a;
  while (b < sql.size() && std::isalpha(static_cast<unsigned char>(sql[b]))) ++b;
  const std::string word = sql.substr(a, b - a);
  return strcasecmp(word.c_str(), "select") == 0 || strcasecmp(word.c_str(), "with") == 0;
}

// What a statement from another process may build on its connection: values
// far above any log value and far below the host's memory, no deeper
// expressions or longer compounds than a filter needs, a LIKE pattern short
// enough that one comparison (which no interrupt reaches) ends quickly,
// sorts and temporary tables that spill to files beyond a small cache, and a
// progress check often enough to count what its rows hold.
void limit_restricted(sqlite3* db, int cache_kb) {
  sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kRestrictedValueBytes);
  sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, static_cast<int>(kMaxStatementBytes));
  sqlite3_limit(db, SQLITE_LIMIT_EXPR_DEPTH, 100);
  sqlite3_limit(db, SQLITE_LIMIT_COMPOUND_SELECT, 8);
  sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, 256);
  sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
  sqlite3_limit(db, SQLITE_LIMIT_WORKER_THREADS, 0);
  const int kb = cache_kb > 0 ? std::min(cache_kb, kRestrictedCacheKb) : kRestrictedCacheKb;
  sqlite3_exec(db, ("PRAGMA cache_size=-" + std::to_string(kb)).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, ("PRAGMA temp.cache_size=-" + std::to_string(kb)).c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA temp_store=FILE", nullptr, nullptr, nullptr);
  sqlite3_progress_handler(db, kRestrictedProgressOps, interrupt_check, nullptr);
  // A lock wait is no step either: it stays well inside the time limit.
  sqlite3_busy_timeout(db, 1000);
}

int open_second(const dbc_handle* dbc, bool restricted, sqlite3** out, std::string& error) {
  sqlite3* db = nullptr;
  int rc = open_reader(dbc->path, dbc->options, &db);
  if (rc != SQLITE_OK) {
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return rc;
  }
  sqlite3_extended_result_codes(db, 0);
  sqlite3_busy_timeout(db, 5000);
  harden_connection(db);
  sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
  if (dbc->options.max_buffer_kb > 0)
    sqlite3_exec(db, ("PRAGMA cache_size=-" + std::to_string(dbc->options.max_buffer_kb)).c_str(), nullptr,
                 nullptr, nullptr);
  register_functions(db);
  if (restricted) {
    limit_restricted(db, dbc->options.max_buffer_kb);
    sqlite3_set_authorizer(db, authorize_restricted, const_cast<dbc_handle*>(dbc));
  } else {
    sqlite3_set_authorizer(db, authorize_dialect, nullptr);
  }
  *out = db;
  return SQLITE_OK;
}

}  // namespace

route_kind route_of(stmt_handle* s) {
  if (s->restricted) return route_kind::restricted;
  const dbc_handle* dbc = s->dbc;
  // A transaction of the caller's own must see its changes; an exclusive
  // file has no room for a second connection.
  if (s->concurrency != SQL_CONCUR_READ_ONLY || !dbc->autocommit || dbc->options.exclusive ||
      s->sql.size() != 1 || !starts_a_query(s->sql[0]))
    return route_kind::main;
  return route_kind::reader;
}

namespace {

// A connection whose read transaction is open still reads the file as it was
// when that began.
bool free_reader(sqlite3* db) { return sqlite3_txn_state(db, nullptr) == SQLITE_TXN_NONE; }

}  // namespace

sqlite3* read_connection(dbc_handle* dbc, route_kind route, diag_list& d, sqlite3* preferred) {
  std::lock_guard<std::mutex> guard(dbc->readers_lock);
  const bool restricted = route == route_kind::restricted;
  if (restricted && dbc->restricted) return dbc->restricted;
  if (!restricted) {
    auto& all = dbc->readers;
    if (preferred && std::find(all.begin(), all.end(), preferred) != all.end() && free_reader(preferred))
      return preferred;
    for (sqlite3* db : all)
      if (free_reader(db)) return db;
  }
  sqlite3* db = nullptr;
  std::string error;
  if (int rc = open_second(dbc, restricted, &db, error); rc != SQLITE_OK) {
    sqlite_error_text(d, rc, error);
    return nullptr;
  }
  if (restricted) dbc->restricted = db;
  else dbc->readers.push_back(db);
  return db;
}

void refresh_readable_tables(dbc_handle* dbc) {
  sqlite3* db = dbc->restricted;
  if (!db) return;
  // The authorizer reads the list while SQLite holds this mutex.
  sqlite3_mutex_enter(sqlite3_db_mutex(db));
  table_name_set names;
  sqlite3_stmt* st = nullptr;
  driver_query = true;
  if (sqlite3_prepare_v2(db,
                         "SELECT name FROM sqlite_master WHERE type = 'table' "
                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                         -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW)
      names.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  }
  sqlite3_finalize(st);
  driver_query = false;
  dbc->readable_tables.swap(names);
  sqlite3_mutex_leave(sqlite3_db_mutex(db));
}

void close_read_connections(dbc_handle* dbc) {
  std::lock_guard<std::mutex> guard(dbc->readers_lock);
  for (sqlite3* db : dbc->readers) sqlite3_close_v2(db);
  sqlite3_close_v2(dbc->restricted);
  dbc->readers.clear();
  dbc->restricted = nullptr;
}

}  // namespace hb::odbc
