// Handle life cycle, environment and connection attributes, driver information.
#include <algorithm>
#include <cstring>

#include "driver.h"

using namespace hb::odbc;

namespace {

// Turns a caller's handle into its type, or null when it is null or of another kind; callers
// answer that with SQL_INVALID_HANDLE. The kind is read through handle_base before the final cast,
// so handle_base must stay at the start of each handle type. A handle that is not null must still
// point to a live object.
template <typename T>
T* as(SQLHANDLE h, handle_kind kind) {
  auto* handle = static_cast<handle_base*>(h);
  return handle && handle->kind == kind ? static_cast<T*>(handle) : nullptr;
}

// Passes the connection's diagnostic list on, so that whatever put_string reports is found on the
// handle the application asked with.
SQLRETURN info_string(diag_list& d, const std::string& v, SQLPOINTER out, SQLSMALLINT size,
                      SQLSMALLINT* len) {
  return put_string(d, v, static_cast<SQLCHAR*>(out), size, len);
}

// Writes exactly sizeof(T) bytes, so callers name T instead of letting it be deduced: an int
// constant would put four bytes into a buffer meant for a two-byte SQLUSMALLINT. The copy by
// memcpy asks no alignment of out, and either pointer may be null.
template <typename T>
SQLRETURN info_number(T v, SQLPOINTER out, SQLSMALLINT* len) {
  if (out) std::memcpy(out, &v, sizeof v);
  if (len) *len = sizeof v;
  return SQL_SUCCESS;
}

}  // namespace

// A new connection or statement is entered in its parent's list before the handle is given out;
// SQLFreeHandle takes it out again. A null output or an unknown type gives a plain SQL_ERROR
// without a diagnostic. For an environment, input is not looked at.
SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE input, SQLHANDLE* output) {
  if (!output) return SQL_ERROR;
  switch (type) {
    case SQL_HANDLE_ENV: *output = new env_handle(); return SQL_SUCCESS;
    case SQL_HANDLE_DBC: {
      env_handle* env = as<env_handle>(input, handle_kind::env);
      if (!env) return SQL_INVALID_HANDLE;
      auto* dbc = new dbc_handle(env);
      // The same lock is held by SQLEndTran while it walks the connections, so the list cannot
      // change under that loop.
      std::lock_guard<std::mutex> guard(env->lock);
      env->connections.push_back(dbc);
      *output = dbc;
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
      dbc_handle* dbc = as<dbc_handle>(input, handle_kind::dbc);
      if (!dbc) return SQL_INVALID_HANDLE;
      dbc->diag.clear();
      // A statement can be made only on an open connection. The error goes to the connection,
      // since there is no statement yet to carry it.
      if (!dbc->db) return dbc->diag.add("08003", 0, "Connection not open");
      auto* s = new stmt_handle(dbc);
      std::lock_guard<std::mutex> guard(dbc->lock);
      dbc->statements.push_back(s);
      *output = s;
      return SQL_SUCCESS;
    }
    default: return SQL_ERROR;
  }
}

// A connection or statement leaves its parent's list before it is deleted, so that the list never
// keeps a pointer to freed memory. Free the children first: freeing a statement uses s->dbc, and
// freeing a connection uses dbc->env.
SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
  switch (type) {
    case SQL_HANDLE_ENV: {
      env_handle* env = as<env_handle>(handle, handle_kind::env);
      if (!env) return SQL_INVALID_HANDLE;
      delete env;
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_DBC: {
      dbc_handle* dbc = as<dbc_handle>(handle, handle_kind::dbc);
      if (!dbc) return SQL_INVALID_HANDLE;
      // An open connection is refused and stays valid; it has to be disconnected before it can be
      // freed.
      if (dbc->db) return dbc->diag.add("HY010", 0, "Function sequence error");
      {
        // The inner block ends the lock before the delete, so that the destructor runs without
        // holding up other users of the environment.
        std::lock_guard<std::mutex> guard(dbc->env->lock);
        auto& list = dbc->env->connections;
        list.erase(std::remove(list.begin(), list.end(), dbc), list.end());
      }
      delete dbc;
      return SQL_SUCCESS;
    }
    case SQL_HANDLE_STMT: {
      stmt_handle* s = as<stmt_handle>(handle, handle_kind::stmt);
      if (!s) return SQL_INVALID_HANDLE;
      // Runs while the statement is still listed and before the connection's lock is taken here. A
      // std::mutex cannot be locked twice by one thread, so moving this inside the block would
      // deadlock if the release needs that lock.
      release_statement(s);
      {
        std::lock_guard<std::mutex> guard(s->dbc->lock);
        auto& list = s->dbc->statements;
        list.erase(std::remove(list.begin(), list.end(), s), list.end());
      }
      delete s;
      return SQL_SUCCESS;
    }
    default: return SQL_ERROR;
  }
}

// For the version, value is the number itself carried in the pointer, not an address to read from.
// It is stored without a range check.
SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER) {
  env_handle* env = as<env_handle>(h, handle_kind::env);
  if (!env) return SQL_INVALID_HANDLE;
  env->diag.clear();
  switch (attr) {
    case SQL_ATTR_ODBC_VERSION:
      env->odbc_version = static_cast<SQLINTEGER>(reinterpret_cast<intptr_t>(value));
      return SQL_SUCCESS;
    // Accepted but not stored: SQLGetEnvAttr goes on answering SQL_TRUE for OUTPUT_NTS and
    // SQL_CP_OFF for pooling, and it refuses CP_MATCH with HY092.
    case SQL_ATTR_OUTPUT_NTS:
    case SQL_ATTR_CONNECTION_POOLING:
    case SQL_ATTR_CP_MATCH:
      return SQL_SUCCESS;
    default: return env->diag.add("HY092", 0, "Invalid attribute identifier");
  }
}

SQLRETURN SQL_API SQLGetEnvAttr(SQLHENV h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER,
                                SQLINTEGER* len) {
  env_handle* env = as<env_handle>(h, handle_kind::env);
  if (!env) return SQL_INVALID_HANDLE;
  env->diag.clear();
  SQLINTEGER v = 0;
  switch (attr) {
    case SQL_ATTR_ODBC_VERSION: v = env->odbc_version; break;
    case SQL_ATTR_OUTPUT_NTS: v = SQL_TRUE; break;
    case SQL_ATTR_CONNECTION_POOLING: v = SQL_CP_OFF; break;
    default: return env->diag.add("HY092", 0, "Invalid attribute identifier");
  }
  // Here value is an address, unlike in SQLSetEnvAttr, and must have room for a four-byte
  // SQLINTEGER. With a null value only the length is reported.
  if (value) *static_cast<SQLINTEGER*>(value) = v;
  if (len) *len = sizeof v;
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER) {
  dbc_handle* dbc = as<dbc_handle>(h, handle_kind::dbc);
  if (!dbc) return SQL_INVALID_HANDLE;
  dbc->diag.clear();
  // Most attributes carry a number in the pointer, so it is read as one up front; the commit watch
  // goes back to value as a true pointer.
  const auto v = reinterpret_cast<SQLULEN>(value);
  switch (attr) {
    case SQL_ATTR_AUTOCOMMIT:
      // Only the two defined values pass, because the comparison below would otherwise take any
      // other number as off. The result of set_autocommit is the caller's result.
      if (v != SQL_AUTOCOMMIT_ON && v != SQL_AUTOCOMMIT_OFF)
        return dbc->diag.add("HY024", 0, "Invalid attribute value");
      return set_autocommit(dbc, v == SQL_AUTOCOMMIT_ON);
    case SQL_ATTR_HB_LAZY_COMMIT_MS: {
      // At most one hour, 3600000 ms. As v is unsigned, a negative number passed by the
      // application becomes a huge one and is refused here too; 0 is accepted.
      if (v > 3600000) return dbc->diag.add("HY024", 0, "Invalid attribute value");
      {
        // The age changes under the lock and the wake-up follows once it is released, so a thread
        // woken by committer_wake can take the lock at once and see the new value.
        std::lock_guard<std::mutex> guard(dbc->lock);
        dbc->lazy_age = std::chrono::milliseconds(v);
      }
      dbc->committer_wake.notify_all();
      return SQL_SUCCESS;
    }
    case SQL_ATTR_HB_COMMIT_WATCH: {
      // The structure is copied, so the caller's own need not outlive this call. A null pointer
      // puts back an empty watch.
      const auto* watch = static_cast<const HB_COMMIT_WATCH*>(value);
      std::lock_guard<std::mutex> guard(dbc->lock);
      dbc->commit_watch = watch ? *watch : HB_COMMIT_WATCH{};
      return SQL_SUCCESS;
    }
    case SQL_NOSCAN:  // braces are read by the dialect whatever this says
    // These are accepted so that applications that set them can go on, but nothing is stored.
    // SQLGetConnectAttr keeps reporting the access mode from the connection's options,
    // serializable isolation and timeouts of 0, whatever was set here.
    case SQL_ATTR_LOGIN_TIMEOUT:
    case SQL_ATTR_CONNECTION_TIMEOUT:
    case SQL_ATTR_ACCESS_MODE:
    case SQL_ATTR_TRACE:
    case SQL_ATTR_QUIET_MODE:
    case SQL_ATTR_TXN_ISOLATION:
    case SQL_ATTR_ANSI_APP:
    case SQL_ATTR_ASYNC_ENABLE:
      return SQL_SUCCESS;
    default: return dbc->diag.add("HY092", 0, "Invalid attribute identifier");
  }
}

// Each attribute answered here is a four-byte number, so one variable and one write at the end
// serve them all. The commit watch can be set but not read back: it falls to HY092.
SQLRETURN SQL_API SQLGetConnectAttr(SQLHDBC h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER,
                                    SQLINTEGER* len) {
  dbc_handle* dbc = as<dbc_handle>(h, handle_kind::dbc);
  if (!dbc) return SQL_INVALID_HANDLE;
  dbc->diag.clear();
  SQLUINTEGER v = 0;
  switch (attr) {
    case SQL_ATTR_AUTOCOMMIT: v = dbc->autocommit ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF; break;
    case SQL_ATTR_HB_LAZY_COMMIT_MS:
      // The setter's ceiling of 3600000 fits easily in 32 bits, so the narrowing keeps any value
      // set there.
      v = static_cast<SQLUINTEGER>(std::chrono::duration_cast<std::chrono::milliseconds>(dbc->lazy_age).count());
      break;
    case SQL_ATTR_ACCESS_MODE: v = dbc->options.read_only ? SQL_MODE_READ_ONLY : SQL_MODE_READ_WRITE; break;
    // Tells only whether a database is open on this connection; nothing is run to test it.
    case SQL_ATTR_CONNECTION_DEAD: v = dbc->db ? SQL_CD_FALSE : SQL_CD_TRUE; break;
    case SQL_ATTR_TXN_ISOLATION: v = SQL_TXN_SERIALIZABLE; break;
    case SQL_ATTR_LOGIN_TIMEOUT:
    case SQL_ATTR_CONNECTION_TIMEOUT: v = 0; break;
    default: return dbc->diag.add("HY092", 0, "Invalid attribute identifier");
  }
  if (value) *static_cast<SQLUINTEGER*>(value) = v;
  if (len) *len = sizeof v;
  return SQL_SUCCESS;
}

// The ODBC 2 form. The old option numbers are the same as the ODBC 3 attribute numbers (autocommit
// is 102 in both), so the option passes unchanged, and the number travels in the pointer just as
// SQLSetConnectAttr reads it.
SQLRETURN SQL_API SQLSetConnectOption(SQLHDBC h, SQLUSMALLINT option, SQLULEN value) {
  return SQLSetConnectAttr(h, option, reinterpret_cast<SQLPOINTER>(value), 0);
}

// Whether the connection is open is not tested, so this also answers before a connect. An
// application plans its SQL and cursor use by these answers, so a change in what the driver can do
// must be matched here. Each number has the width ODBC gives its information type: SQLUSMALLINT or
// SQLUINTEGER.
SQLRETURN SQL_API SQLGetInfo(SQLHDBC h, SQLUSMALLINT type, SQLPOINTER out, SQLSMALLINT size,
                             SQLSMALLINT* len) {
  dbc_handle* dbc = as<dbc_handle>(h, handle_kind::dbc);
  if (!dbc) return SQL_INVALID_HANDLE;
  dbc->diag.clear();
  diag_list& d = dbc->diag;
  switch (type) {
    case SQL_DRIVER_NAME: return info_string(d, "libhbaccess.so", out, size, len);
    // Above 4.0.4403.2, the oldest Access driver the engine accepts.
    case SQL_DRIVER_VER: return info_string(d, "04.00.4404", out, size, len);
    case SQL_DRIVER_ODBC_VER: return info_string(d, "03.51", out, size, len);
    case SQL_DBMS_NAME: return info_string(d, "ACCESS", out, size, len);
    case SQL_DBMS_VER: return info_string(d, "04.00.0000", out, size, len);
    case SQL_DATA_SOURCE_NAME: return info_string(d, dbc->dsn, out, size, len);
    case SQL_DATABASE_NAME: return info_string(d, dbc->path, out, size, len);
    case SQL_SERVER_NAME: return info_string(d, "ACCESS", out, size, len);
    case SQL_USER_NAME: return info_string(d, "admin", out, size, len);
    // Applications that generate SQL put this character around table and column names, so the
    // dialect must go on reading it as a quote.
    case SQL_IDENTIFIER_QUOTE_CHAR: return info_string(d, "`", out, size, len);
    // One backslash. It tells applications to write my\_table in a catalog pattern when the
    // underscore is meant literally and not as a wildcard.
    case SQL_SEARCH_PATTERN_ESCAPE: return info_string(d, "\\", out, size, len);
    case SQL_DATA_SOURCE_READ_ONLY: return info_string(d, dbc->options.read_only ? "Y" : "N", out, size, len);
    case SQL_DESCRIBE_PARAMETER: return info_string(d, "Y", out, size, len);
    case SQL_ORDER_BY_COLUMNS_IN_SELECT: return info_string(d, "N", out, size, len);
    case SQL_EXPRESSIONS_IN_ORDERBY:
    case SQL_COLUMN_ALIAS:
    case SQL_OUTER_JOINS:
    case SQL_LIKE_ESCAPE_CLAUSE: return info_string(d, "Y", out, size, len);
    case SQL_PROCEDURES:
    case SQL_INTEGRITY:
    case SQL_ROW_UPDATES:
    case SQL_MAX_ROW_SIZE_INCLUDES_LONG:
    case SQL_ACCESSIBLE_PROCEDURES: return info_string(d, "N", out, size, len);
    case SQL_PROCEDURE_TERM:
    case SQL_SPECIAL_CHARACTERS:
    case SQL_KEYWORDS:
    case SQL_COLLATION_SEQ: return info_string(d, "", out, size, len);
    case SQL_XOPEN_CLI_YEAR: return info_string(d, "1995", out, size, len);
    case SQL_SQL_CONFORMANCE: return info_number<SQLUINTEGER>(SQL_SC_SQL92_ENTRY, out, len);
    case SQL_ODBC_SQL_CONFORMANCE: return info_number<SQLUSMALLINT>(SQL_OSC_CORE, out, len);
    case SQL_ODBC_API_CONFORMANCE: return info_number<SQLUSMALLINT>(SQL_OAC_LEVEL1, out, len);
    case SQL_PARAM_ARRAY_ROW_COUNTS: return info_number<SQLUINTEGER>(SQL_PARC_NO_BATCH, out, len);
    case SQL_PARAM_ARRAY_SELECTS: return info_number<SQLUINTEGER>(SQL_PAS_NO_SELECT, out, len);
    // For the function masks, no bit set tells the application that it cannot count on any of the
    // ODBC scalar functions or on CONVERT.
    case SQL_BATCH_SUPPORT:
    case SQL_BATCH_ROW_COUNT:
    case SQL_CONVERT_FUNCTIONS:
    case SQL_STRING_FUNCTIONS:
    case SQL_NUMERIC_FUNCTIONS:
    case SQL_TIMEDATE_FUNCTIONS:
    case SQL_SYSTEM_FUNCTIONS:
    case SQL_DTC_TRANSITION_COST: return info_number<SQLUINTEGER>(0, out, len);
    case SQL_GROUP_BY: return info_number<SQLUSMALLINT>(SQL_GB_GROUP_BY_CONTAINS_SELECT, out, len);
    case SQL_CURSOR_SENSITIVITY: return info_number<SQLUINTEGER>(SQL_UNSPECIFIED, out, len);
    case SQL_MAX_IDENTIFIER_LEN: return info_number<SQLUSMALLINT>(64, out, len);
    case SQL_MAX_COLUMNS_IN_TABLE:
    case SQL_MAX_COLUMNS_IN_SELECT: return info_number<SQLUSMALLINT>(255, out, len);
    case SQL_MAX_CHAR_LITERAL_LEN:
    case SQL_MAX_BINARY_LITERAL_LEN: return info_number<SQLUINTEGER>(255, out, len);
    case SQL_MAX_ROW_SIZE: return info_number<SQLUINTEGER>(4052, out, len);
    // In these limits ODBC reads 0 as no fixed or no known limit, not as a length of zero.
    case SQL_MAX_USER_NAME_LEN:
    case SQL_MAX_CURSOR_NAME_LEN:
    case SQL_MAX_PROCEDURE_NAME_LEN: return info_number<SQLUSMALLINT>(0, out, len);
    case SQL_MAX_INDEX_SIZE: return info_number<SQLUINTEGER>(255, out, len);
    case SQL_ACCESSIBLE_TABLES: return info_string(d, "Y", out, size, len);
    case SQL_CATALOG_NAME_SEPARATOR: return info_string(d, "", out, size, len);
    case SQL_CATALOG_TERM: return info_string(d, "", out, size, len);
    case SQL_SCHEMA_TERM: return info_string(d, "", out, size, len);
    case SQL_TABLE_TERM: return info_string(d, "TABLE", out, size, len);
    case SQL_CATALOG_NAME: return info_string(d, "N", out, size, len);
    case SQL_MULT_RESULT_SETS: return info_string(d, "N", out, size, len);
    case SQL_NEED_LONG_DATA_LEN: return info_string(d, "N", out, size, len);
    case SQL_ODBC_VER: return info_string(d, "03.51", out, size, len);
    // Promises that both data changes and table definitions may stand in a transaction.
    case SQL_TXN_CAPABLE: return info_number<SQLUSMALLINT>(SQL_TC_ALL, out, len);
    // Promises that open cursors keep their place after a commit or rollback, so an application
    // may go on fetching without executing again. end_transaction has to keep to this.
    case SQL_CURSOR_COMMIT_BEHAVIOR:
    case SQL_CURSOR_ROLLBACK_BEHAVIOR: return info_number<SQLUSMALLINT>(SQL_CB_PRESERVE, out, len);
    case SQL_MAX_CONCURRENT_ACTIVITIES:
    case SQL_MAX_DRIVER_CONNECTIONS: return info_number<SQLUSMALLINT>(0, out, len);
    case SQL_MAX_COLUMN_NAME_LEN:
    case SQL_MAX_TABLE_NAME_LEN: return info_number<SQLUSMALLINT>(64, out, len);
    case SQL_MAX_SCHEMA_NAME_LEN:
    case SQL_MAX_CATALOG_NAME_LEN: return info_number<SQLUSMALLINT>(0, out, len);
    case SQL_MAX_STATEMENT_LEN:
      // Taken from the shared constant rather than written as a number, so that the answer follows
      // the constant when it changes.
      return info_number<SQLUINTEGER>(static_cast<SQLUINTEGER>(kMaxStatementBytes), out, len);
    case SQL_GETDATA_EXTENSIONS:
      // An application may call SQLGetData for columns in any order, also before the last bound
      // one, and for bound columns too.
      return info_number<SQLUINTEGER>(SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BOUND, out, len);
    // Must agree with the cursor attributes below: each of the three kinds named here has masks
    // that are not zero, while the dynamic cursor, left out here, answers 0 for both.
    case SQL_SCROLL_OPTIONS:
      return info_number<SQLUINTEGER>(SQL_SO_FORWARD_ONLY | SQL_SO_STATIC | SQL_SO_KEYSET_DRIVEN,
                                      out, len);
    case SQL_SCROLL_CONCURRENCY:
      return info_number<SQLUINTEGER>(SQL_SCCO_READ_ONLY | SQL_SCCO_LOCK, out, len);
    case SQL_BOOKMARK_PERSISTENCE:
      return info_number<SQLUINTEGER>(SQL_BP_DELETE | SQL_BP_UPDATE | SQL_BP_SCROLL, out, len);
    // Only the keyset cursor announces adding, updating and deleting through SQLBulkOperations;
    // the static one below offers the same moves and bookmarks without them.
    case SQL_KEYSET_CURSOR_ATTRIBUTES1:
      return info_number<SQLUINTEGER>(SQL_CA1_NEXT | SQL_CA1_ABSOLUTE | SQL_CA1_RELATIVE |
                                          SQL_CA1_BOOKMARK | SQL_CA1_BULK_ADD |
                                          SQL_CA1_BULK_UPDATE_BY_BOOKMARK |
                                          SQL_CA1_BULK_DELETE_BY_BOOKMARK,
                                      out, len);
    case SQL_KEYSET_CURSOR_ATTRIBUTES2:
      // Deleted and updated rows are said to show through the cursor. The bit for added rows is
      // left out, so an application is not told to expect them there.
      return info_number<SQLUINTEGER>(SQL_CA2_READ_ONLY_CONCURRENCY | SQL_CA2_LOCK_CONCURRENCY |
                                          SQL_CA2_SENSITIVITY_DELETIONS |
                                          SQL_CA2_SENSITIVITY_UPDATES,
                                      out, len);
    case SQL_STATIC_CURSOR_ATTRIBUTES1:
      return info_number<SQLUINTEGER>(SQL_CA1_NEXT | SQL_CA1_ABSOLUTE | SQL_CA1_RELATIVE |
                                          SQL_CA1_BOOKMARK, out, len);
    case SQL_STATIC_CURSOR_ATTRIBUTES2:
      return info_number<SQLUINTEGER>(SQL_CA2_READ_ONLY_CONCURRENCY, out, len);
    // No absolute or relative moves and no bookmarks: rows can only be fetched one after the
    // other.
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES1: return info_number<SQLUINTEGER>(SQL_CA1_NEXT, out, len);
    case SQL_FORWARD_ONLY_CURSOR_ATTRIBUTES2:
      return info_number<SQLUINTEGER>(SQL_CA2_READ_ONLY_CONCURRENCY, out, len);
    case SQL_DYNAMIC_CURSOR_ATTRIBUTES1:
    case SQL_DYNAMIC_CURSOR_ATTRIBUTES2: return info_number<SQLUINTEGER>(0, out, len);
    case SQL_ASYNC_MODE: return info_number<SQLUINTEGER>(SQL_AM_NONE, out, len);
    case SQL_ODBC_INTERFACE_CONFORMANCE: return info_number<SQLUINTEGER>(SQL_OIC_CORE, out, len);
    // The first asks for a mask of the levels offered and the second for one level. As
    // serializable is the only one, the same value answers both, and it agrees with
    // SQLGetConnectAttr.
    case SQL_TXN_ISOLATION_OPTION:
    case SQL_DEFAULT_TXN_ISOLATION: return info_number<SQLUINTEGER>(SQL_TXN_SERIALIZABLE, out, len);
    case SQL_IDENTIFIER_CASE: return info_number<SQLUSMALLINT>(SQL_IC_MIXED, out, len);
    case SQL_QUOTED_IDENTIFIER_CASE: return info_number<SQLUSMALLINT>(SQL_IC_MIXED, out, len);
    // NULLs sort at the low end: first in ascending order, last in descending, as SQLite does by
    // default.
    case SQL_NULL_COLLATION: return info_number<SQLUSMALLINT>(SQL_NC_LOW, out, len);
    case SQL_CONCAT_NULL_BEHAVIOR: return info_number<SQLUSMALLINT>(SQL_CB_NULL, out, len);
    case SQL_NON_NULLABLE_COLUMNS: return info_number<SQLUSMALLINT>(SQL_NNC_NON_NULL, out, len);
    case SQL_FILE_USAGE: return info_number<SQLUSMALLINT>(SQL_FILE_TABLE, out, len);
    case SQL_CATALOG_USAGE:
    case SQL_SCHEMA_USAGE: return info_number<SQLUINTEGER>(0, out, len);
    case SQL_POS_OPERATIONS: return info_number<SQLUINTEGER>(SQL_POS_POSITION, out, len);
    case SQL_STATIC_SENSITIVITY: return info_number<SQLUINTEGER>(0, out, len);
    default: return d.add("HY096", 0, "Information type out of range");
  }
}

// Ends the transaction of one connection, or of every open connection of an environment. The
// completion is checked before the handle is looked at, and a wrong one gives SQL_ERROR without a
// diagnostic.
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT completion) {
  if (completion != SQL_COMMIT && completion != SQL_ROLLBACK) return SQL_ERROR;
  if (type == SQL_HANDLE_DBC) {
    dbc_handle* dbc = as<dbc_handle>(h, handle_kind::dbc);
    return dbc ? end_transaction(dbc, completion) : SQL_INVALID_HANDLE;
  }
  if (type != SQL_HANDLE_ENV) return SQL_ERROR;
  env_handle* env = as<env_handle>(h, handle_kind::env);
  if (!env) return SQL_INVALID_HANDLE;
  env->diag.clear();
  // Held for the whole loop, so no connection can be added or freed meanwhile. Code that holds a
  // lock end_transaction needs must therefore not wait for env->lock.
  std::lock_guard<std::mutex> guard(env->lock);
  SQLRETURN result = SQL_SUCCESS;
  // A failure does not stop the loop. If the second of three connections fails, the third is still
  // ended and the call returns SQL_ERROR. Closed connections are passed over, and any result but
  // SQL_SUCCESS counts as a failure.
  for (dbc_handle* dbc : env->connections)
    if (dbc->db && end_transaction(dbc, completion) != SQL_SUCCESS) result = SQL_ERROR;
  // The connections do not commit as one unit: after a failure some may be ended and others not,
  // which is what this state tells the application.
  if (result != SQL_SUCCESS) env->diag.add("25S01", 0, "Transaction state unknown");
  return result;
}
