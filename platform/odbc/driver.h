// Internal state of the Access-dialect ODBC driver: the three handle kinds
// the driver manager hands us, their diagnostics, and a statement's cursor.
#pragma once

// The ODBC entry points this library defines are the driver's exports; the
// rest of the library stays hidden.
#pragma GCC visibility push(default)
#include <sql.h>
#include <sqlext.h>
#include <odbcinst.h>
#pragma GCC visibility pop

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "values.h"

namespace hbaccess {

struct DiagRecord {
  std::string state;
  SQLINTEGER native = 0;
  std::string message;
};

struct Diagnostics {
  std::vector<DiagRecord> records;
  SQLRETURN return_code = SQL_SUCCESS;
  void clear() { records.clear(); return_code = SQL_SUCCESS; }
  // Adds a record; returns rc so callers can `return diag.add(...)`.
  SQLRETURN add(const std::string& state, SQLINTEGER native, const std::string& text,
                SQLRETURN rc = SQL_ERROR);
};

enum class HandleKind { env, dbc, stmt };

struct Handle {
  explicit Handle(HandleKind k) : kind(k) {}
  HandleKind kind;
  Diagnostics diag;
};

struct Env : Handle {
  Env() : Handle(HandleKind::env) {}
  SQLINTEGER odbc_version = SQL_OV_ODBC3;
};

struct Stmt;

struct Dbc : Handle {
  explicit Dbc(Env* e) : Handle(HandleKind::dbc), env(e) {}
  Env* env;
  sqlite3* db = nullptr;
  std::string dsn;
  std::string path;
  // Guards the statement list and keeps a change and its count (or new
  // rowid) together when several threads share the connection.
  std::mutex lock;
  std::vector<Stmt*> statements;
};

enum class CursorKind { none, forward, static_rows, keyset };

struct Binding {
  SQLSMALLINT c_type = SQL_C_DEFAULT;
  SQLPOINTER target = nullptr;
  SQLLEN length = 0;
  SQLLEN* indicator = nullptr;
};

struct Stmt : Handle {
  explicit Stmt(Dbc* d) : Handle(HandleKind::stmt), dbc(d) {}
  Dbc* dbc;

  // Attributes.
  SQLULEN cursor_type = SQL_CURSOR_FORWARD_ONLY;
  SQLULEN concurrency = SQL_CONCUR_READ_ONLY;
  SQLULEN use_bookmarks = SQL_UB_OFF;
  SQLPOINTER fetch_bookmark_ptr = nullptr;
  SQLULEN* rows_fetched_ptr = nullptr;
  SQLUSMALLINT* row_status_ptr = nullptr;

  // The statement as SQLite runs it (one or more statements from one text).
  std::vector<std::string> sql;
  bool prepared = false;
  std::vector<ColumnInfo> prepared_columns;

  // The open result.
  CursorKind cursor = CursorKind::none;
  CursorKind executed_kind = CursorKind::none;  // the kind the cursor really has
  std::vector<ColumnInfo> columns;
  sqlite3_stmt* live = nullptr;                  // forward-only stepping
  std::vector<Row> rows;                         // static
  std::vector<sqlite3_int64> keys;               // keyset, in result order
  std::vector<char> deleted;                     // keyset rows deleted through us
  bool keys_sorted = true;
  std::unordered_map<sqlite3_int64, size_t> key_index;  // built when unsorted
  std::string table;                             // keyset's base table
  sqlite3_stmt* row_stmt = nullptr;              // keyset row by rowid
  long position = -1;                            // -1 before the first row
  Row current;
  bool has_current = false;
  bool current_deleted = false;

  // Piecewise SQLGetData.
  int getdata_column = -1;
  size_t getdata_offset = 0;
  bool getdata_offset_done = false;  // the whole value was handed out

  SQLLEN row_count = -1;
  std::map<int, Binding> bindings;  // column 0 is the bookmark

  // The last bulk statement, kept prepared while its column set repeats.
  std::string bulk_key;
  sqlite3_stmt* bulk_stmt = nullptr;

  std::atomic<bool> executing{false};
};

// Index in the result of the row a bookmark names; -1 when none.
long bookmark_index(Stmt* s, uint32_t bookmark);

// Closes the open result (cursor, prepared per-row statements).
void close_cursor(Stmt* s);
// Frees everything SQLite-side the statement holds.
void release_statement(Stmt* s);

// Error from SQLite on a connection, mapped to an Access SQLSTATE and native
// code (see diagnostics.cpp). at_connect selects the connect-time codes.
SQLRETURN sqlite_error(Diagnostics& d, sqlite3* db, int rc, bool at_connect = false);
SQLRETURN sqlite_error_text(Diagnostics& d, int rc, const std::string& text,
                            bool at_connect = false);

// Output helpers: copy a string into an ODBC output buffer (01004 on truncation).
SQLRETURN put_string(Diagnostics& d, const std::string& v, SQLCHAR* out, SQLSMALLINT size,
                     SQLSMALLINT* len);
std::string arg_string(const SQLCHAR* s, SQLINTEGER len);

// Opens the database file with the data source's options.
struct OpenOptions {
  bool safe_transactions = false;
  int max_buffer_kb = 0;
  bool exclusive = false;
};
int open_database(const std::string& path, const OpenOptions& opt, sqlite3** out,
                  std::string* error);
void register_functions(sqlite3* db);

// Set while the driver prepares its own catalogue queries on this thread,
// which read SQLite's pragma tables.
extern thread_local bool driver_query;

// The longest statement text the driver accepts.
constexpr size_t kMaxStatementBytes = 65535;

}  // namespace hbaccess
