// Diagnostic records and how SQLite's errors are shown to the engine.
//
// The engine reads native error codes the way the Access driver gives them:
//
//   SQLite result                    at connect            in a statement
//   SQLITE_NOTADB                    -1028  HY000          -1605  HY000
//   SQLITE_CORRUPT                   -1206  HY000          -1605  HY000
//   SQLITE_IOERR (any extended)      -1601  HY000          -1601  HY000
//   SQLITE_CANTOPEN                  -1811  08001          -1811  HY000
//   SQLITE_INTERRUPT                 0      HY008          0      HY008
//   SQLITE_BUSY, SQLITE_LOCKED       -1     HYT00          -1     HYT00
//   SQLITE_CONSTRAINT                -1     23000          -1     23000
//     (a column's size or range)                           -1     22001, 22003
//   SQLITE_AUTH (refused statement)                        -1     42000
//   a division by zero                                     -1     22012
//   a computed number out of range                         -1     22003
//   any other error                  -(primary code)       42000 for SQL text
//                                                          errors, else HY000
//
// -1028 and -1206 make the engine treat the file as damaged and offer a
// repair; -1601 and -1605 during statements ask the user to repair.
#include <algorithm>
#include <cstring>

#include "driver.h"

namespace hb::odbc {

// The last record added decides return_code, which SQLGetDiagField reports as SQL_DIAG_RETURNCODE.
// A warning passes its own rc, as put_string does with SQL_SUCCESS_WITH_INFO; otherwise the
// header's default makes it SQL_ERROR.
SQLRETURN diag_list::add(const std::string& state, SQLINTEGER native, const std::string& text,
                         SQLRETURN rc) {
  records.push_back({state, native, "[Harbelt][ODBC Access Driver] " + text});
  return_code = rc;
  return rc;
}

// Changes only the newest record, so it must be called right after the add it belongs to. Row 3
// adds " (parameter row 3)" to the message. A second call for the same record would add a second
// suffix.
void diag_list::mark_row(SQLLEN row) {
  if (records.empty()) return;
  records.back().row = row;
  records.back().message += " (parameter row " + std::to_string(row) + ")";
}

namespace {

struct mapped_state {
  const char* state;
  SQLINTEGER native;
};

// The low byte of an SQLite result is its primary code, so extended codes share one case:
// SQLITE_IOERR_READ is 266, and 266 & 0xff is 10, SQLITE_IOERR. Constraint and general errors are
// told apart further by the message text, so changing the wording of a check or of a dialect
// function's error changes the state the client gets.
mapped_state map_sqlite(int rc, const std::string& text, bool at_connect) {
  switch (rc & 0xff) {
    case SQLITE_NOTADB: return {"HY000", at_connect ? -1028 : -1605};
    case SQLITE_CORRUPT: return {"HY000", at_connect ? -1206 : -1605};
    case SQLITE_IOERR: return {"HY000", -1601};
    case SQLITE_CANTOPEN: return {at_connect ? "08001" : "HY000", -1811};
    case SQLITE_INTERRUPT: return {"HY008", 0};
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return {"HYT00", -1};
    // The two prefixes include the space after the state. Any other constraint, such as a unique
    // or foreign key, falls through to 23000.
    case SQLITE_CONSTRAINT:
      // A column's size or range check names the state it stands for.
      if (text.rfind("CHECK constraint failed: 22001 ", 0) == 0) return {"22001", -1};
      if (text.rfind("CHECK constraint failed: 22003 ", 0) == 0) return {"22003", -1};
      return {"23000", -1};
    case SQLITE_AUTH: return {"42000", -1};
    // SQLite gives this one code for bad SQL and for errors raised by functions, so only the text
    // separates them. What no test recognizes is taken as an error in the statement, with native
    // code -1.
    case SQLITE_ERROR:
      // The dialect's own functions refuse what Access refuses.
      if (text == "Division by zero") return {"22012", -1};
      if (text == kValueMismatch) return {"22018", -3030};
      if (text.rfind("Numeric value out of range", 0) == 0 || text == "Overflow") return {"22003", -1};
      if (text.rfind("no such table", 0) == 0) return {"42S02", -1};
      if (text.rfind("no such column", 0) == 0) return {"42S22", -1};
      if (text.find("already exists") != std::string::npos) return {"42S01", -1};
      return {"42000", -(rc & 0xff)};
    default: return {"HY000", -(rc & 0xff)};
  }
}

}  // namespace

// The state is chosen from SQLite's own text before any rewording, since map_sqlite compares that
// text. The rewording below affects only what the user reads.
SQLRETURN sqlite_error_text(diag_list& d, int rc, const std::string& text, bool at_connect) {
  mapped_state m = map_sqlite(rc, text, at_connect);
  std::string message = text;
  if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
    message = "Unrecognized database format or damaged file (" + text + ")";
  if ((rc & 0xff) == SQLITE_INTERRUPT) message = "Operation canceled";
  if (text == "FOREIGN KEY constraint failed")
    message = "The record cannot be added, changed or deleted: a related record is required, or related records depend on it";
  // A column's check names the column; a computed value is told as it is.
  const bool check = text.rfind("CHECK constraint failed: ", 0) == 0;
  // "CHECK constraint failed: " is 25 characters and the state with its space 6 more, so the
  // column begins at 31: "CHECK constraint failed: 22001 City" gives "City". The size test keeps
  // substr from throwing on shorter texts.
  const std::string column = text.size() > 31 ? text.substr(31) : std::string();
  if (check && std::strcmp(m.state, "22001") == 0) message = "String data, right truncated (" + column + ")";
  // 22003 also comes from computed values, whose text names no column, so check is tested as well
  // as the state.
  if (check && std::strcmp(m.state, "22003") == 0) message = "Numeric value out of range (" + column + ")";
  return d.add(m.state, m.native, message);
}

// The message is the connection's latest, so this must run before another SQLite call on db
// replaces it. Without a connection only the general text for rc is available.
SQLRETURN sqlite_error(diag_list& d, sqlite3* db, int rc, bool at_connect) {
  std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return sqlite_error_text(d, rc, text, at_connect);
}

// A null pointer and a negative length other than SQL_NTS both give an empty string, so callers
// cannot tell them from an empty argument.
std::string arg_string(const SQLCHAR* s, SQLINTEGER len) {
  if (!s) return {};
  if (len == SQL_NTS) return reinterpret_cast<const char*>(s);
  if (len < 0) return {};
  return std::string(reinterpret_cast<const char*>(s), static_cast<size_t>(len));
}

thread_local std::optional<std::string>* text_sink = nullptr;

SQLRETURN put_string(diag_list& d, const std::string& v, SQLCHAR* out, SQLSMALLINT size,
                     SQLSMALLINT* len) {
  // With a sink set, out, size and len are left untouched and no truncation is reported.
  if (text_sink) {
    *text_sink = v;
    return SQL_SUCCESS;
  }
  // The full length is stored even when the text is cut, so the caller can size a second call.
  // With size 6, "overflow" is written as "overf" and a terminator, *len is 8, and the result is
  // 01004.
  if (len) *len = static_cast<SQLSMALLINT>(v.size());
  if (!out) return SQL_SUCCESS;  // the caller asks for the length only
  const size_t room = size > 0 ? static_cast<size_t>(size - 1) : 0;
  const size_t n = std::min(v.size(), room);
  // With size 0 not even a terminator fits, so nothing is written; a text that is not empty then
  // still counts as truncated.
  if (size > 0) {
    std::memcpy(out, v.data(), n);
    out[n] = 0;
  }
  if (n < v.size()) return d.add("01004", 0, "String data, right truncated", SQL_SUCCESS_WITH_INFO);
  return SQL_SUCCESS;
}

namespace {

// Gives the handle's own list, not a copy, or null when h is null, the type is unknown or the
// handle is of another kind.
diag_list* diagnostics_of(SQLSMALLINT type, SQLHANDLE h) {
  if (!h) return nullptr;
  auto* handle = static_cast<handle_base*>(h);
  const handle_kind want = type == SQL_HANDLE_ENV    ? handle_kind::env
                           : type == SQL_HANDLE_DBC  ? handle_kind::dbc
                           : type == SQL_HANDLE_STMT ? handle_kind::stmt
                                                     : handle_kind::env;
  // Unknown types were given the env kind above, so they must be refused here before the kinds are
  // compared.
  if (type != SQL_HANDLE_ENV && type != SQL_HANDLE_DBC && type != SQL_HANDLE_STMT) return nullptr;
  if (handle->kind != want) return nullptr;
  return &handle->diag;
}

}  // namespace
}  // namespace hb::odbc

using namespace hb::odbc;

SQLRETURN SQL_API SQLGetDiagRec(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT rec,
                                SQLCHAR* state, SQLINTEGER* native, SQLCHAR* message,
                                SQLSMALLINT size, SQLSMALLINT* length) {
  diag_list* d = diagnostics_of(type, handle);
  if (!d) return SQL_INVALID_HANDLE;
  if (rec < 1) return SQL_ERROR;
  if (static_cast<size_t>(rec) > d->records.size()) return SQL_NO_DATA;
  const diag_record& r = d->records[rec - 1];
  // Five characters and the terminator; each state in a record must therefore be five characters
  // long.
  if (state) std::memcpy(state, r.state.c_str(), 6);
  if (native) *native = r.native;
  // A truncated message must not add a 01004 record to the list being read, so put_string reports
  // into a list that is thrown away.
  diag_list scratch;
  SQLRETURN rc = put_string(scratch, r.message, message, size, length);
  return rc;
}

SQLRETURN SQL_API SQLGetDiagField(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT rec,
                                  SQLSMALLINT field, SQLPOINTER info, SQLSMALLINT size,
                                  SQLSMALLINT* length) {
  diag_list* d = diagnostics_of(type, handle);
  if (!d) return SQL_INVALID_HANDLE;
  diag_list scratch;
  // Header fields belong to the whole list and are answered before rec is looked at, so they work
  // with rec 0 and with no records.
  switch (field) {
    case SQL_DIAG_NUMBER:
      if (info) *static_cast<SQLINTEGER*>(info) = static_cast<SQLINTEGER>(d->records.size());
      return SQL_SUCCESS;
    case SQL_DIAG_RETURNCODE:
      if (info) *static_cast<SQLRETURN*>(info) = d->return_code;
      return SQL_SUCCESS;
    case SQL_DIAG_ROW_COUNT:
    case SQL_DIAG_CURSOR_ROW_COUNT:
      if (info) *static_cast<SQLLEN*>(info) = 0;
      return SQL_SUCCESS;
    case SQL_DIAG_DYNAMIC_FUNCTION:
      return put_string(scratch, "", static_cast<SQLCHAR*>(info), size, length);
    case SQL_DIAG_DYNAMIC_FUNCTION_CODE:
      if (info) *static_cast<SQLINTEGER*>(info) = SQL_DIAG_UNKNOWN_STATEMENT;
      return SQL_SUCCESS;
    default: break;
  }
  // From here on the field belongs to one record, counted from 1.
  if (rec < 1) return SQL_ERROR;
  if (static_cast<size_t>(rec) > d->records.size()) return SQL_NO_DATA;
  const diag_record& r = d->records[rec - 1];
  switch (field) {
    case SQL_DIAG_SQLSTATE:
      return put_string(scratch, r.state, static_cast<SQLCHAR*>(info), size, length);
    case SQL_DIAG_NATIVE:
      if (info) *static_cast<SQLINTEGER*>(info) = r.native;
      return SQL_SUCCESS;
    case SQL_DIAG_MESSAGE_TEXT:
      return put_string(scratch, r.message, static_cast<SQLCHAR*>(info), size, length);
    case SQL_DIAG_CLASS_ORIGIN:
    case SQL_DIAG_SUBCLASS_ORIGIN:
      // States beginning with IM, HY or 01S are reported as defined by ODBC, the others by the ISO
      // standard: HY010 gives "ODBC 3.0", 23000 gives "ISO 9075".
      return put_string(scratch, r.state.rfind("IM", 0) == 0 || r.state.rfind("HY", 0) == 0 ||
                                         r.state.rfind("01S", 0) == 0
                                     ? "ODBC 3.0" : "ISO 9075",
                        static_cast<SQLCHAR*>(info), size, length);
    case SQL_DIAG_CONNECTION_NAME:
    case SQL_DIAG_SERVER_NAME:
      return put_string(scratch, "", static_cast<SQLCHAR*>(info), size, length);
    case SQL_DIAG_COLUMN_NUMBER:
      if (info) *static_cast<SQLINTEGER*>(info) = SQL_COLUMN_NUMBER_UNKNOWN;
      return SQL_SUCCESS;
    case SQL_DIAG_ROW_NUMBER:
      // Counted from 1 when mark_row named a parameter row, else SQL_ROW_NUMBER_UNKNOWN.
      if (info) *static_cast<SQLLEN*>(info) = r.row;
      return SQL_SUCCESS;
    default: return SQL_ERROR;
  }
}

SQLRETURN SQL_API SQLError(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLCHAR* state,
                           SQLINTEGER* native, SQLCHAR* message, SQLSMALLINT size,
                           SQLSMALLINT* length) {
  // ODBC 2 reads records destructively, newest handle first.
  SQLSMALLINT type = stmt ? SQL_HANDLE_STMT : dbc ? SQL_HANDLE_DBC : SQL_HANDLE_ENV;
  SQLHANDLE h = stmt ? stmt : dbc ? dbc : env;
  diag_list* d = diagnostics_of(type, h);
  if (!d) return SQL_INVALID_HANDLE;
  if (d->records.empty()) return SQL_NO_DATA;
  SQLRETURN rc = SQLGetDiagRec(type, h, 1, state, native, message, size, length);
  // Record 1 is removed once read, so repeated calls walk the list until SQL_NO_DATA. It goes even
  // when its message was cut to fit the buffer.
  d->records.erase(d->records.begin());
  return rc;
}
