// Moving the record set's cursor: the guarded moves that reset the fields
// and write failure lines, the quiet loop forms, and bookmarks.
#include "base/profiler.h"
#include "connection/odbc_libs.h"
#include "connection/odbc_text.h"
#include "record_sets/query.h"

// Moves the statement's scrollable cursor in two ways. The guarded moves first pass guard, which
// refuses a closed record set and drops a pending add or edit along with the fields' values; they
// also log driver errors. The quiet moves go straight to fetch, so their caller must have the
// record set open and use reset_edit to clear old field values. Both kinds share position, which
// is 0 after a move to the first record and -1 after a step that finds none.
bool query::guard() {
  if (!opened) return false;
  mode = qmNone;
  reset_fields();
  return true;
}

SQLRETURN query::fetch(SQLSMALLINT orientation, SQLLEN offset) {
  release_bindings();  // a fetch would write into bound buffers
  auto fetch_scroll = ODBC_ENTRY(SQLFetchScroll);
  const SQLRETURN rc = fetch_scroll ? fetch_scroll(stmt, orientation, offset) : SQL_ERROR;
  if (rc == SQL_ERROR) note_damage();
  return rc;
}

// Once damaged is set, the diagnostics are not read again here. The check must directly follow the
// failed call, because the next call on the statement replaces its diagnostics.
void query::note_damage() {
  if (!damaged && stmt) damaged = reports_damage(SQL_HANDLE_STMT, stmt);
}

int32_t query::is_damaged(int* out) {
  if (!out) return E_INVALIDARG;
  *out = damaged ? 1 : 0;
  return 0;
}

int32_t query::move_next() {
  if (!guard()) return 1;
  SQLRETURN rc = fetch(SQL_FETCH_NEXT, 0);
  if (rc == SQL_SUCCESS) {
    // From -1 before the first record this gives 0, the same number move_first assigns.
    ++position;
    return 0;
  }
  // Running past the last record is how a loop normally ends, so no line is written for it.
  if (rc != SQL_NO_DATA) failure_line("[%08x]Next operation failed. Description:");
  position = -1;
  return 1;
}

int32_t query::move_prev() {
  if (!guard()) return 1;
  SQLRETURN rc = fetch(SQL_FETCH_PRIOR, 0);
  if (rc == SQL_SUCCESS) {
    --position;
    return 0;
  }
  if (rc != SQL_NO_DATA) failure_line("[%08x]Prev operation failed. Description:");
  position = -1;
  return 1;
}

int32_t query::move_first() {
  if (!guard()) return 1;
  SQLRETURN rc = fetch(SQL_FETCH_FIRST, 0);
  // update_append reads this flag to make the first record added to an empty set the current one.
  empty = rc == SQL_NO_DATA;
  if (rc == SQL_SUCCESS) {
    position = 0;
    return 0;
  }
  position = -1;
  if (rc != SQL_NO_DATA) failure_line("[%08x]First operation failed. Description:");
  return 1;
}

int32_t query::move_last() {
  if (!guard()) return 1;
  SQLRETURN rc = fetch(SQL_FETCH_LAST, 0);
  if (rc == SQL_SUCCESS) return 0;
  if (rc != SQL_NO_DATA) failure_line("[%08x]Last operation failed. Description:");
  return 1;
}

int32_t query::go_to_bookmark(uint32_t mark) {
  if (!guard()) return 1;
  // Bookmarks are passed around as 32-bit values, so a record set with longer ones is refused
  // before the driver is asked.
  if (bookmark_length >= 5) return 1;
  // The driver reads the bookmark during the fetch below.
  uint32_t target = mark;
  auto set_attr = ODBC_ENTRY(SQLSetStmtAttrA);
  SQLRETURN rc = set_attr ? set_attr(stmt, SQL_ATTR_FETCH_BOOKMARK_PTR, &target, SQL_IS_POINTER) : SQL_ERROR;
  if (sql_succeeded(rc)) rc = fetch(SQL_FETCH_BOOKMARK, 0);
  if (sql_succeeded(rc)) return 0;
  failure_line("[%08x]Go to operation failed. Description:");
  return 1;
}

bool query::read_current_bookmark(uint32_t* out) {
  *out = 0;
  if (bookmark_length >= 5) return false;
  // Drivers may let SQLGetData read only columns after the last bound one, so bindings go before
  // column 0, the bookmark, is read.
  release_bindings();
  auto get_data = ODBC_ENTRY(SQLGetData);
  uint32_t value = 0;
  SQLLEN length = 0;
  SQLRETURN rc = get_data ? get_data(stmt, 0, SQL_C_BOOKMARK, &value, sizeof value, &length) : SQL_ERROR;
  // A null bookmark has a negative length, passes this test and comes out as 0 with success.
  if (!sql_succeeded(rc) || length > 4) return false;
  *out = length > 0 ? value : 0;
  return true;
}

int32_t query::get_bookmark(uint32_t* out) {
  if (!opened) return 1;
  uint32_t value = 0;
  bool ok = read_current_bookmark(&value);
  if (out) *out = value;
  if (ok) return 0;
  failure_line("[%08x]Get pos operation failed. Description:");
  return 1;
}

int32_t query::get_position(int* out) {
  if (!out) return E_INVALIDARG;
  *out = position;
  return 0;
}

int32_t query::set_absolute_position(int row) {
  // For the driver, absolute row 0 lies before the first record; here it means the first record
  // itself.
  if (row == 0) return move_first();
  if (!guard()) return 1;
  if (fetch(SQL_FETCH_ABSOLUTE, row) == SQL_SUCCESS) {
    position = row;
    return 0;
  }
  failure_line("[%08x]Put absolute position failed. Description:");
  position = -1;
  return 1;
}

int32_t query::move_relative(int rows) {
  // A step back exactly to the start goes through move_first: at position 5, rows of -5 ends at 0.
  // At -1 the row number is unknown, so the driver does the relative fetch.
  if (position != -1 && position == -rows) return move_first();
  if (!guard()) return 1;
  if (fetch(SQL_FETCH_RELATIVE, rows) == SQL_SUCCESS) {
    position += rows;
    return 0;
  }
  failure_line("[%08x]Put relative position failed. Description:");
  position = -1;
  return 1;
}

int32_t query::move_first_quiet() {
  bool ok = fetch(SQL_FETCH_FIRST, 0) == SQL_SUCCESS;
  position = ok ? 0 : -1;
  return ok ? 0 : 1;
}

int32_t query::move_next_quiet() {
  bool ok = fetch(SQL_FETCH_NEXT, 0) == SQL_SUCCESS;
  position = ok ? position + 1 : -1;
  return ok ? 0 : 1;
}

int32_t query::get_position_quiet(int* out) {
  if (!out) return E_POINTER;
  *out = position;
  return 0;
}

int32_t query::set_absolute_position_quiet(int row) {
  if (row == 0) return move_first_quiet();
  bool ok = fetch(SQL_FETCH_ABSOLUTE, row) == SQL_SUCCESS;
  position = ok ? row : -1;
  return ok ? 0 : 1;
}

int32_t query::move_relative_quiet(int rows) {
  if (position != -1 && position == -rows) return move_first_quiet();
  bool ok = fetch(SQL_FETCH_RELATIVE, rows) == SQL_SUCCESS;
  position = ok ? position + rows : -1;
  return ok ? 0 : 1;
}

int32_t query::get_record_count(int* out) {
  if (!out) return E_INVALIDARG;
  if (!opened) return 1;
  int count = 0;
  // Counting walks the whole set, so its cost grows with the records and the cursor ends past the
  // last one, with position -1.
  if (move_first_quiet() == 0) {
    count = 1;
    while (move_next_quiet() == 0) ++count;
  }
  *out = count;
  reset_edit();
  return 0;
}

int32_t query::reset_edit() {
  mode = qmNone;
  reset_fields();
  return 0;
}
