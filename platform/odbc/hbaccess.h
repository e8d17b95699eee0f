// What the Access-dialect driver adds to ODBC: attributes of its own, for the
// programs of this system that load it through the driver manager.
#pragma once

// Statement attribute, set with SQLSetStmtAttr(stmt, SQL_ATTR_HB_RESTRICTED_READ,
// (SQLPOINTER)1, SQL_IS_UINTEGER) before the statement is executed: the
// restricted read mode, for statements whose text comes from another process.
// Such a statement runs on a connection of its own that can only read: it may
// name only the ordinary tables of the database (not sqlite_master or any
// other of SQLite's own tables, nor views or virtual tables) and call only the
// functions of the Access dialect (Now, Date, DateValue, CDate, CStr, CLng,
// Int, Len, UCase, LCase, IIf, LIKE, Count, Sum, Avg, Min, Max, Abs, Round);
// anything else (a change, PRAGMA, ATTACH, another function) fails with
// SQLSTATE 42000. Give it a time limit with SQL_ATTR_QUERY_TIMEOUT.
#define SQL_ATTR_HB_RESTRICTED_READ 16385

// Connection attribute (SQLSetConnectAttr / SQLGetConnectAttr, SQL_IS_UINTEGER):
// with SafeTransactions=0 in the data source, the age in milliseconds at which
// a group of held-back changes is committed. The default suits every caller;
// tests change it to make a group's life predictable.
#define SQL_ATTR_HB_LAZY_COMMIT_MS 16386

// Connection attribute (SQLSetConnectAttr only), a hook for tests that must
// know what a lazy writer has committed: the value points to an
// HB_COMMIT_WATCH, copied at the call; a null pointer ends the watch. With
// SafeTransactions=0, committed is called each time a group of held-back
// changes has been committed, with the number of rows the connection's
// statements have added, changed or deleted since it was opened: every one of
// them is committed then, unless a transaction was rolled back (the caller's
// own, or a group an error took down). It runs on the thread that commits,
// the caller's or the driver's own, with the connection locked: it must not
// call the driver.
typedef struct HB_COMMIT_WATCH {
  void (*committed)(void* context, long long changes);
  void* context;
} HB_COMMIT_WATCH;
#define SQL_ATTR_HB_COMMIT_WATCH 16387

// How the driver treats read-only statements, for the callers' information:
// a statement with SQL_ATTR_CONCURRENCY = SQL_CONCUR_READ_ONLY (the default)
// whose text only reads runs, in auto-commit mode, on a second connection of
// the same file, after the changes its connection still holds back have been
// committed; so a long read never holds up the writes of its connection.
