// Connecting by data source: the data source's keys become SQLite settings.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "driver.h"

namespace hb::odbc {

thread_local bool driver_query = false;

namespace {

std::string dsn_value(const std::string& dsn, const char* key, const char* fallback) {
  char buf[1024] = {0};
  SQLGetPrivateProfileString(dsn.c_str(), key, fallback, buf, sizeof buf, "odbc.ini");
  return buf;
}

int exec(sqlite3* db, const std::string& sql) {
  return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

}  // namespace

// Statements through ODBC stay within what Access offers: no attaching or
// writing other files (ATTACH, VACUUM INTO) and no changing the settings the
// data source chose (PRAGMA).
int authorize_dialect(void*, int action, const char* a, const char*, const char*, const char*) {
  if (driver_query) return SQLITE_OK;
  switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH: return SQLITE_DENY;
    // Adding a column with a size or range check reads the rows through
    // quick_check, which changes nothing.
    case SQLITE_PRAGMA: return a && strcasecmp(a, "quick_check") == 0 ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_OK;
  }
}

void harden_connection(sqlite3* db) {
  sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  // fts3_tokenizer() would hand out a process address.
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
  sqlite3_progress_handler(db, 1000, interrupt_check, nullptr);
}

namespace {

// A URI naming the file (SQLite reads its query only from a URI).
std::string file_uri(const std::string& path, const char* query) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || std::strchr("/-._~", c)) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?" + query;
}

bool is_regular(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens the file with the given flags and reads its schema, which tells a
// foreign or damaged file; a writable one is put in WAL mode first.
int open_as(const std::string& name, int flags, const open_options& opt, sqlite3** out, std::string* error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  auto fail = [&](int code) {
    if (error) *error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    sqlite3_close(db);
    return code;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_extended_result_codes(db, 0);
  sqlite3_busy_timeout(db, 5000);
  harden_connection(db);
  if (opt.exclusive && (rc = exec(db, "PRAGMA locking_mode=EXCLUSIVE")) != SQLITE_OK) return fail(rc);
  if ((flags & SQLITE_OPEN_READWRITE) && (rc = exec(db, "PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
  if ((rc = exec(db, "SELECT count(*) FROM sqlite_master")) != SQLITE_OK) return fail(rc);
  *out = db;
  return SQLITE_OK;
}

// Whether a failure says the file, or the folder its side files go into,
// may not be written.
bool unwritable(int rc) { return (rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN; }

}  // namespace

int open_database(const std::string& path, open_options& opt, sqlite3** out, std::string* error) {
  *out = nullptr;
  struct stat st{};
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (error) *error = "Could not find file '" + path + "'";
    return SQLITE_CANTOPEN;
  }
  // An empty file would pass as an empty database; Access refuses it.
  if (st.st_size == 0) {
    if (error) *error = "file is not a database";
    return SQLITE_NOTADB;
  }
  sqlite3* db = nullptr;
  int rc = SQLITE_READONLY;
  opt.opened_read_only = opt.read_only || ::access(path.c_str(), W_OK) != 0;
  if (!opt.opened_read_only) rc = open_as(path, SQLITE_OPEN_READWRITE, opt, &db, error);
  // A file the user may only read, or in a folder where its side files
  // cannot be made, opens to read.
  if (rc != SQLITE_OK && unwritable(rc)) {
    opt.opened_read_only = true;
    rc = open_as(path, SQLITE_OPEN_READONLY, opt, &db, error);
    // A file in WAL mode needs its shared-memory file to be read; where that
    // cannot be made and no log of changes lies beside the file (so no
    // writer is at work), the file alone holds every change.
    if (rc != SQLITE_OK && unwritable(rc) && !is_regular(path + "-wal")) {
      rc = open_as(file_uri(path, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, opt, &db, error);
      opt.opened_immutable = rc == SQLITE_OK;
    }
  }
  if (rc != SQLITE_OK) return rc;
  // The connection says it is read-only (SQL_ATTR_ACCESS_MODE) when it is.
  opt.read_only = opt.read_only || opt.opened_read_only;
  // Declared references hold, as Access keeps them.
  exec(db, "PRAGMA foreign_keys=ON");
  exec(db, opt.safe_transactions ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  if (opt.max_buffer_kb > 0)
    exec(db, "PRAGMA cache_size=-" + std::to_string(opt.max_buffer_kb));
  register_functions(db);
  *out = db;
  return SQLITE_OK;
}

int open_reader(const std::string& path, const open_options& opt, sqlite3** out) {
  if (opt.opened_immutable)
    return sqlite3_open_v2(file_uri(path, "immutable=1").c_str(), out,
                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_FULLMUTEX, nullptr);
  return sqlite3_open_v2(path.c_str(), out,
                         (opt.opened_read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_FULLMUTEX,
                         nullptr);
}

}  // namespace hb::odbc

using namespace hb::odbc;

SQLRETURN SQL_API SQLConnect(SQLHDBC h, SQLCHAR* dsn, SQLSMALLINT dsn_len, SQLCHAR*, SQLSMALLINT,
                             SQLCHAR*, SQLSMALLINT) {
  auto* dbc = static_cast<dbc_handle*>(static_cast<handle_base*>(h));
  if (!dbc || dbc->kind != handle_kind::dbc) return SQL_INVALID_HANDLE;
  dbc->diag.clear();
  if (dbc->db) return dbc->diag.add("08002", 0, "Connection name in use");
  const std::string name = arg_string(dsn, dsn_len);
  if (name.empty() || name.size() > SQL_MAX_DSN_LENGTH)
    return dbc->diag.add("IM002", 0, "Data source name not found");
  open_options opt;
  const std::string path = dsn_value(name, "DBQ", "");
  opt.safe_transactions = std::atoi(dsn_value(name, "SafeTransactions", "0").c_str()) != 0;
  opt.max_buffer_kb = std::atoi(dsn_value(name, "MaxBufferSize", "0").c_str());
  opt.exclusive = std::atoi(dsn_value(name, "Exclusive", "0").c_str()) != 0;
  opt.read_only = std::atoi(dsn_value(name, "ReadOnly", "0").c_str()) != 0;
  std::string error;
  int rc = open_database(path, opt, &dbc->db, &error);
  if (rc != SQLITE_OK) return sqlite_error_text(dbc->diag, rc, error, true);
  sqlite3_set_authorizer(dbc->db, authorize_dialect, nullptr);
  dbc->dsn = name;
  dbc->path = path;
  dbc->options = opt;
  dbc->group_open = false;
  dbc->manual_changes = false;
  start_committer(dbc);
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC h) {
  auto* dbc = static_cast<dbc_handle*>(static_cast<handle_base*>(h));
  if (!dbc || dbc->kind != handle_kind::dbc) return SQL_INVALID_HANDLE;
  dbc->diag.clear();
  if (!dbc->db) return dbc->diag.add("08003", 0, "Connection not open");
  {
    std::lock_guard<std::mutex> guard(dbc->lock);
    if (!dbc->autocommit && dbc->manual_changes)
      return dbc->diag.add("25000", 0, "Invalid transaction state");
    for (stmt_handle* s : dbc->statements) release_statement(s);
    // Held-back changes are committed at once.
    commit_group_locked(dbc, nullptr);
  }
  stop_committer(dbc);
  close_read_connections(dbc);
  sqlite3_close_v2(dbc->db);
  dbc->db = nullptr;
  return SQL_SUCCESS;
}
