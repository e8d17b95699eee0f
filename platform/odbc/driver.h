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
#include <chrono>
#include <condition_variable>
#include <functional>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "access_tokens.h"
#include "hbaccess.h"
#include "values.h"

namespace hb::odbc {

struct diag_record {
  std::string state;
  SQLINTEGER native = 0;
  std::string message;
  SQLLEN row = SQL_ROW_NUMBER_UNKNOWN;  // the parameter row it is about, from 1
};

struct diag_list {
  std::vector<diag_record> records;
  SQLRETURN return_code = SQL_SUCCESS;
  void clear() { records.clear(); return_code = SQL_SUCCESS; }
  // Adds a record; returns rc so callers can `return diag.add(...)`.
  SQLRETURN add(const std::string& state, SQLINTEGER native, const std::string& text,
                SQLRETURN rc = SQL_ERROR);
  // Names the parameter row the last record is about, in its message too.
  void mark_row(SQLLEN row);
};

enum class handle_kind { env, dbc, stmt };

struct handle_base {
  explicit handle_base(handle_kind k) : kind(k) {}
  handle_kind kind;
  diag_list diag;
};

struct dbc_handle;

struct env_handle : handle_base {
  env_handle() : handle_base(handle_kind::env) {}
  SQLINTEGER odbc_version = SQL_OV_ODBC3;
  std::mutex lock;
  std::vector<dbc_handle*> connections;  // for SQLEndTran on the environment
};

struct stmt_handle;

// Opens the database file with the data source's options.
struct open_options {
  bool safe_transactions = false;
  int max_buffer_kb = 0;
  bool exclusive = false;
  bool read_only = false;  // ReadOnly=1 in a connection string
  // How open_database opened the file: to read only (ReadOnly=1, or a file
  // the user may not write), and without locks (a WAL file whose
  // shared-memory file cannot be made).
  bool opened_read_only = false;
  bool opened_immutable = false;
};

using clock_type = std::chrono::steady_clock;
// The same clock read to the kernel's tick, for the age of a group: cheaper
// than a full reading on every change.
clock_type::time_point coarse_now();

// A group of held-back changes is committed at this age: well inside the
// 50 ms that a lazy writer may lose, even when a thread runs late.
constexpr int kLazyCommitDefaultMs = 20;

// The names of the ordinary tables a restricted statement may read, kept for
// the authorizer of the restricted connection. Read and changed only while
// that connection's own mutex is held.
struct case_less {
  bool operator()(const std::string& a, const std::string& b) const;
};
using table_name_set = std::set<std::string, case_less>;

struct dbc_handle : handle_base {
  explicit dbc_handle(env_handle* e) : handle_base(handle_kind::dbc), env(e) {}
  env_handle* env;
  sqlite3* db = nullptr;  // every change, and reads that may change
  std::string dsn;
  std::string path;
  open_options options;
  // Guards the statement list, the transaction state below and every change
  // on db, and keeps a change and its count (or new rowid) together when
  // several threads share the connection.
  std::mutex lock;
  std::vector<stmt_handle*> statements;

  // Transactions. With SafeTransactions=0 the changes of consecutive
  // statements are held in one open transaction (a group) and committed
  // together once the group is lazy_age old, by the next statement or by the
  // committer thread; readers, SQLEndTran and a disconnect commit at once.
  bool autocommit = true;
  bool manual_changes = false;  // manual-commit mode: the transaction holds changes
  std::atomic<bool> group_open{false};  // a lazy group holds changes
  clock_type::time_point group_start;
  clock_type::duration lazy_age = std::chrono::milliseconds(kLazyCommitDefaultMs);
  std::condition_variable committer_wake;
  std::thread committer;
  bool committer_stop = false;
  HB_COMMIT_WATCH commit_watch{};  // told of every group committed

  // Second connections of the same file for read-only statements (their own
  // WAL snapshot, so a long read never holds up db), opened at first use.
  // A reader whose cursor is open keeps the snapshot of when it began, so a
  // statement starting then takes another reader, which sees every change
  // committed before it.
  std::mutex readers_lock;
  std::vector<sqlite3*> readers;
  sqlite3* restricted = nullptr;
  table_name_set readable_tables;  // for the restricted connection's authorizer
};

enum class cursor_kind { none, forward, static_rows, keyset };

struct column_binding {
  SQLSMALLINT c_type = SQL_C_DEFAULT;
  SQLPOINTER target = nullptr;  // null: not bound
  SQLLEN length = 0;
  SQLLEN* indicator = nullptr;
};

// The bound columns by number (0 is the bookmark), walked in column order;
// binding the same columns again for every record allocates nothing.
class binding_set {
 public:
  void set(int col, const column_binding& b) {
    if (static_cast<size_t>(col) >= slots_.size()) slots_.resize(static_cast<size_t>(col) + 1);
    slots_[static_cast<size_t>(col)] = b;
  }
  void erase(int col) {
    if (static_cast<size_t>(col) < slots_.size())
      slots_[static_cast<size_t>(col)] = column_binding{};
  }
  void clear() { slots_.assign(slots_.size(), column_binding{}); }
  const column_binding* find(int col) const {
    return static_cast<size_t>(col) < slots_.size() && slots_[static_cast<size_t>(col)].target
               ? &slots_[static_cast<size_t>(col)] : nullptr;
  }
  template <typename F>
  bool each(F f) const {  // stops when f returns false
    for (size_t col = 0; col < slots_.size(); ++col)
      if (slots_[col].target && !f(static_cast<int>(col), slots_[col])) return false;
    return true;
  }

 private:
  std::vector<column_binding> slots_;
};

// A parameter as SQLBindParameter describes it (input parameters only).
struct param_binding {
  bool bound = false;
  SQLSMALLINT c_type = SQL_C_DEFAULT;
  SQLSMALLINT sql_type = SQL_VARCHAR;
  SQLULEN column_size = 0;
  SQLSMALLINT digits = 0;
  SQLPOINTER value = nullptr;
  SQLLEN buffer_length = 0;
  SQLLEN* indicator = nullptr;
};

// The values a statement asks for at execution (SQL_DATA_AT_EXEC), in the
// order SQLParamData hands out their tokens, and the pieces SQLPutData gave.
struct data_at_exec {
  bool active = false;  // SQLParamData and SQLPutData expected
  bool ready = false;   // every value was given: the execution runs
  struct wanted_value {
    size_t row;
    int param;  // from 0
    bool null = false;
    bool given = false;
    std::string bytes;
  };
  std::vector<wanted_value> values;
  long current = -1;
  void clear() {
    active = ready = false;
    values.clear();
    current = -1;
  }
};

struct stmt_handle : handle_base {
  explicit stmt_handle(dbc_handle* d) : handle_base(handle_kind::stmt), dbc(d) {}
  dbc_handle* dbc;

  // Attributes.
  SQLULEN cursor_type = SQL_CURSOR_FORWARD_ONLY;
  SQLULEN concurrency = SQL_CONCUR_READ_ONLY;
  SQLULEN use_bookmarks = SQL_UB_OFF;
  SQLPOINTER fetch_bookmark_ptr = nullptr;
  SQLULEN* rows_fetched_ptr = nullptr;
  SQLUSMALLINT* row_status_ptr = nullptr;
  SQLULEN query_timeout = 0;  // seconds, 0: none
  bool restricted = false;    // SQL_ATTR_HB_RESTRICTED_READ

  // The statement as SQLite runs it (one or more statements from one text).
  std::vector<std::string> sql;
  // A single statement's final tokens, which describing its result reads.
  std::vector<token> sql_tokens;
  bool prepared = false;
  int markers = 0;  // the parameter markers, once known
  std::vector<column_info> prepared_columns;

  // The open result.
  sqlite3* conn = nullptr;  // the connection it runs on: db, reader or restricted
  cursor_kind cursor = cursor_kind::none;
  cursor_kind executed_kind = cursor_kind::none;  // the kind the cursor really has
  std::vector<column_info> columns;
  sqlite3_stmt* live = nullptr;                  // forward-only stepping
  int stepped_ahead = 0;  // the first step's result, taken at execution, for the first fetch
  std::vector<value_row> rows;                   // static
  std::vector<sqlite3_int64> keys;               // keyset, in result order
  std::vector<char> deleted;                     // keyset rows deleted through us
  bool keys_sorted = true;
  std::unordered_map<sqlite3_int64, size_t> key_index;  // built when unsorted
  std::string table;                             // keyset's base table
  sqlite3_stmt* row_stmt = nullptr;              // keyset row by rowid
  long position = -1;                            // -1 before the first row
  value_row current;
  bool has_current = false;
  bool current_deleted = false;

  // Piecewise SQLGetData.
  int getdata_column = -1;
  size_t getdata_offset = 0;
  bool getdata_offset_done = false;  // the whole value was handed out

  SQLLEN row_count = -1;
  binding_set bindings;

  // Parameters: the bindings by marker, the parameter-array attributes,
  // values asked for at execution, and the text each marker's value was
  // converted into (kept until the next execution).
  std::vector<param_binding> params;
  // By marker: bound as a date at the last execution. Its rows may be
  // read after the client has reset its bindings (SQL_RESET_PARAMS).
  std::vector<bool> dates_bound;
  SQLULEN paramset_size = 1;
  SQLULEN param_bind_type = SQL_PARAM_BIND_BY_COLUMN;
  SQLULEN* param_bind_offset = nullptr;
  SQLUSMALLINT* param_status = nullptr;
  SQLULEN* params_processed = nullptr;
  SQLUSMALLINT* param_operation = nullptr;
  data_at_exec dae;
  std::vector<std::string> param_scratch;
  // By marker: the type of the column its value goes into or is compared
  // with, when the statement says; the value is converted as that column takes it.
  std::vector<std::optional<access_type>> marker_types;
  std::vector<long> marker_sizes;  // by marker: that column's declared size, 0 when none
  // By marker: only compared with its column, not stored in it, so a number
  // goes in as given, never rounded to a whole-number column's kind.
  std::vector<bool> marker_compared;
  // Each marker by its number from 1 (at k - 1): an operand of & or the
  // argument of CStr, UCase or LCase by itself, which reads its value as a text.
  std::vector<bool> marker_text;

  // The prepared statement kept from one execution to the next while its
  // text and connection stay, with the columns it describes.
  sqlite3_stmt* cached = nullptr;
  sqlite3* cached_conn = nullptr;
  std::vector<column_info> cached_columns;

  // The last bulk statement, kept prepared while its operation and column
  // set repeat.
  char bulk_op = 0;
  std::vector<int> bulk_columns;
  sqlite3_stmt* bulk_stmt = nullptr;
  std::vector<int> bulk_scratch;  // the columns of the operation at hand

  // Interruption: SQLCancel and the query time-out, seen by the progress
  // handler of the connection while this statement steps.
  std::atomic<bool> executing{false};
  std::atomic<bool> cancel_requested{false};
  bool has_deadline = false;
  clock_type::time_point deadline;
  bool timed_out = false;
};

// The statement behind a handle, or null when it is none.
inline stmt_handle* stmt_of(SQLHSTMT h) {
  auto* handle = static_cast<handle_base*>(h);
  return handle && handle->kind == handle_kind::stmt ? static_cast<stmt_handle*>(handle) : nullptr;
}

// Marks the statement that steps on this thread, for the progress handler:
// an interruptible one ends when it is cancelled or its time is up. A change
// is interruptible only while it is alone in its transaction, since SQLite
// rolls the whole transaction back when it interrupts a change.
struct step_scope {
  step_scope(stmt_handle* s, bool interruptible);
  ~step_scope();
  step_scope(const step_scope&) = delete;
  step_scope& operator=(const step_scope&) = delete;
  stmt_handle* stmt;
  bool interruptible;
  step_scope* outer;
};
// Starts a call that runs the statement: clears an old cancel and sets the
// deadline from the query time-out.
void arm_statement(stmt_handle* s);
// The statement that steps on this thread; nullptr when none does.
stmt_handle* stepping_statement();
// The error of an interrupted statement: HYT00 when its time was up, else HY008.
SQLRETURN interrupted_error(stmt_handle* s);
// The error of a failed step of s on db (interruptions as above).
SQLRETURN step_error(stmt_handle* s, sqlite3* db, int rc);
// SQLite's progress handler on every connection: 1 ends the statement that
// steps on this thread.
int interrupt_check(void*);

// Reads the row st stands on into row. A computed infinity is refused as
// Access's arithmetic refuses it (22003 "Overflow"): SQLite's own operators
// give it where Access overflows, and a read is where every one shows. A
// column read as stored is read as it is.
SQLRETURN read_row(stmt_handle* s, sqlite3_stmt* st, value_row& row);

// Index in the result of the row a bookmark names; -1 when none.
long bookmark_index(stmt_handle* s, uint32_t bookmark);

// Closes the open result (cursor, prepared per-row statements).
void close_cursor(stmt_handle* s);
// Frees everything SQLite-side the statement holds.
void release_statement(stmt_handle* s);

// params.cpp: the parameters of one row of the parameter set, bound to st
// (copy: SQLite takes its own copy of texts, for statements that step later).
// 07002 when a marker has no binding; the values given at execution come
// from s->dae.
SQLRETURN bind_params(stmt_handle* s, sqlite3_stmt* st, size_t row, bool copy);
// 07002 unless every marker up to markers has a binding.
SQLRETURN check_params_bound(stmt_handle* s, int markers);
// Notes which markers are bound as dates (a timestamp, date or time) for
// the execution about to run.
void note_dates_bound(stmt_handle* s, int markers);
// Whether marker number (from 1) was bound as a date when the statement ran.
bool bound_as_date(const stmt_handle* s, long number);
// Whether the row is processed (SQL_ATTR_PARAM_OPERATION_PTR).
bool param_row_wanted(const stmt_handle* s, size_t row);
// Lists the values of the parameter set given at execution; true when there
// are any (the execution then waits for SQLParamData).
bool collect_data_at_exec(stmt_handle* s, int markers);
// The markers of the prepared statement.
int marker_count(stmt_handle* s);
// param_describe.cpp: the type of the column a marker (from 1) is put in
// or compared with, when the statement says.
std::optional<access_type> described_param(stmt_handle* s, int number);
// The declared size of that column (a text's characters), 0 when it has none.
long described_param_size(stmt_handle* s, int number);
// Reads the markers' column types into s->marker_types from the statement's
// final tokens, once for a text. table: statement_table of the tokens, which
// none of the rules changes, so it is read once.
void describe_markers(stmt_handle* s, const std::vector<token>& t, const std::string& table);
// Writes each number literal the statement puts into or compares with a
// currency column of a table made before in ten-thousandths, as that column
// keeps them.
void scale_currency_literals(dbc_handle* dbc, std::vector<token>& t, const std::string& table);
// Makes each value the statement writes into a column keep that column's
// form, as a literal or parameter would be: a computed currency
// amount (an update's `c = c * 3`, an insert's expression or select item)
// rounded to four places by hb_currency (into ten-thousandths by hb_scaled
// for a column of a table made before); a real number for a byte, short or
// long column rounded half to even, and Yes as -1 for a yes/no column (a
// literal rewritten, anything else through hb_whole or hb_yesno).
void keep_written_values(dbc_handle* dbc, std::vector<token>& t, const std::string& table);
// The table a statement writes, or the one table a select reads ("" for
// any other): the statements whose numbers beside a currency column of a
// table made before are written in ten-thousandths.
std::string statement_table(const std::vector<token>& t);
// Ends the cached statement.
void drop_cached(stmt_handle* s);
// Runs the prepared statement (statement.cpp), its values all known.
SQLRETURN execute_prepared(stmt_handle* s);

// Error from SQLite on a connection, mapped to an Access SQLSTATE and native
// code (see diagnostics.cpp). at_connect selects the connect-time codes.
SQLRETURN sqlite_error(diag_list& d, sqlite3* db, int rc, bool at_connect = false);
SQLRETURN sqlite_error_text(diag_list& d, int rc, const std::string& text, bool at_connect = false);

// catalog.cpp: a catalogue result of the named columns, its rows to come in
// s->rows; and a query of SQLite's catalogue with its arguments bound.
void set_columns(stmt_handle* s, std::initializer_list<std::pair<const char*, access_type>> cols);
SQLRETURN catalog_query(stmt_handle* s, const char* sql, std::initializer_list<const char*> args,
                        const std::function<void(sqlite3_stmt*)>& each);
inline cell_value text_cell(const std::string& v) {
  cell_value c;
  c.type = SQLITE_TEXT;
  c.bytes = v;
  return c;
}
inline cell_value number_cell(sqlite3_int64 v) {
  cell_value c;
  c.type = SQLITE_INTEGER;
  c.i = v;
  return c;
}

// Output helpers: copy a string into an ODBC output buffer (01004 on truncation).
SQLRETURN put_string(diag_list& d, const std::string& v, SQLCHAR* out, SQLSMALLINT size,
                     SQLSMALLINT* len);
std::string arg_string(const SQLCHAR* s, SQLINTEGER len);
// While set on a thread, put_string hands its whole text here instead of
// writing it out: the wide entry points convert it themselves.
extern thread_local std::optional<std::string>* text_sink;

// Opens the file (to read only where it cannot be written) and records how in opt.
int open_database(const std::string& path, open_options& opt, sqlite3** out, std::string* error);
// A second connection of a file open_database opened with opt, without settings.
int open_reader(const std::string& path, const open_options& opt, sqlite3** out);
void register_functions(sqlite3* db);
// text_functions.cpp: the NOCASE collation, like() and the case functions
// of the dialect's text rules (register_functions calls it).
void register_text_functions(sqlite3* db);
// The statement's tokens (in SQLite's words) with COLLATE NOCASE wherever
// its texts would be compared, sorted or grouped by their bytes
// (text_compare.h), by the columns of dbc's tables.
void fold_statement_texts(dbc_handle* dbc, std::vector<token>& t);
// sql_arithmetic.cpp and sql_currency.cpp: the dialect's arithmetic and
// exact currency, called by register_functions.
void register_arithmetic(sqlite3* db);
void register_currency(sqlite3* db);
// sql_values.cpp: what date, number and GUID columns take, and the
// functions whose SQLite namesakes answer otherwise; register_functions calls it.
void register_values(sqlite3* db);
// The authorizer of statements through ODBC: no ATTACH, DETACH or PRAGMA.
int authorize_dialect(void*, int action, const char*, const char*, const char*, const char*);
// Settings every connection the driver opens gets: defensive mode, no FTS3
// tokenizer pointers, the interrupting progress handler.
void harden_connection(sqlite3* db);

// transactions.cpp: grouped and explicit commits. The _locked functions run
// with dbc->lock held. start_committer enters a connection into this
// process's list of connections (see commit_held_back) and, with
// SafeTransactions=0, starts the thread that commits its groups;
// stop_committer takes it out again and ends the thread.
void start_committer(dbc_handle* dbc);
void stop_committer(dbc_handle* dbc);
// Before a change on db: commits a group that is old enough (or any group when
// alone is set, so the change can be interrupted by itself) and opens the
// transaction the change joins. interruptible tells whether it may be.
SQLRETURN begin_change_locked(dbc_handle* dbc, diag_list& d, bool alone, bool& interruptible);
// After the change (successful or not).
void end_change_locked(dbc_handle* dbc);
// A savepoint around changes that stand or fall together (an array of
// parameters, the statements of one text). outermost tells whether it began
// the transaction, so that its release is the commit. Closing it undoes the
// changes when undo is set and keeps them otherwise; a release that fails is
// an error in d and leaves nothing of the changes and no transaction of its own.
SQLRETURN open_savepoint_locked(dbc_handle* dbc, diag_list& d, const char* name, bool& outermost);
SQLRETURN close_savepoint_locked(dbc_handle* dbc, diag_list& d, const char* name, bool outermost, bool undo);
// Before a read on db in manual-commit mode: the transaction it belongs to.
SQLRETURN begin_read_locked(dbc_handle* dbc, diag_list& d);
// Commits the open group now; false with the error in d when that fails.
bool commit_group_locked(dbc_handle* dbc, diag_list* d);
// Commits the open group, if any, taking the lock.
void commit_group(dbc_handle* dbc);
// Before a statement of dbc: commits the groups that the other connections of
// this process to the same file hold back (and dbc's own when own is set), so
// the statement sees every change made before it started. Called without any
// connection's lock held.
void commit_held_back(dbc_handle* dbc, bool own);
SQLRETURN end_transaction(dbc_handle* dbc, SQLSMALLINT completion);
SQLRETURN set_autocommit(dbc_handle* dbc, bool on);

// read_connections.cpp: the connection a statement runs on.
enum class route_kind { main, reader, restricted };
route_kind route_of(stmt_handle* s);
// The reader or restricted connection, opened at first use; null with the
// error in d when it cannot be opened. A reader is one that no open cursor
// holds (preferred when it is free), so it reads the latest changes.
sqlite3* read_connection(dbc_handle* dbc, route_kind route, diag_list& d, sqlite3* preferred = nullptr);
// Renews the restricted connection's list of readable tables.
void refresh_readable_tables(dbc_handle* dbc);
void close_read_connections(dbc_handle* dbc);

// Set while the driver prepares its own catalogue queries on this thread,
// which read SQLite's pragma tables.
extern thread_local bool driver_query;

// The longest statement text the driver accepts.
constexpr size_t kMaxStatementBytes = 65535;

}  // namespace hb::odbc
