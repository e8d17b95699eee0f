// SQLBulkOperations on a keyset: add from the bound columns, update and
// delete by 4-byte bookmark (the rowid).
#include <cmath>
#include <cstring>

#include "access_numbers.h"
#include "driver.h"
#include "params.h"

using namespace hb::odbc;

namespace {

// Doubles each quote inside the name, so that it stays one SQL identifier: a"b becomes "a""b".
std::string quote_name(const std::string& name) {
  std::string s = "\"";
  for (char c : name) {
    if (c == '"') s += '"';
    s += c;
  }
  return s + "\"";
}

// Copies the bytes instead of casting the pointer, because an application's buffer may lie at any
// address, even one not aligned for T. The caller makes sure that sizeof(T) bytes are there.
template <typename T>
T read_as(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// A real number: SQLite would keep a NaN as NULL, so it is refused.
bool bind_real(stmt_handle* s, sqlite3_stmt* st, int index, double v) {
  if (std::isnan(v)) {
    s->diag.add("22003", 0, "Numeric value out of range (not a number)");
    return false;
  }
  sqlite3_bind_double(st, index, v);
  return true;
}

// Binds parameter index to the value of the bound buffer, for a column of type
// t. Texts and blobs are bound where they lie: the statement runs before the
// call returns.
bool bind_input(stmt_handle* s, sqlite3_stmt* st, int index, const column_binding& b,
                access_type t) {
  // Without an indicator, a character buffer is read up to its terminating null and other types
  // take the length given when the column was bound.
  SQLLEN len = b.indicator ? *b.indicator : (b.c_type == SQL_C_CHAR ? SQL_NTS : b.length);
  // Tested before any look at the types, so a null goes into the column whatever its C type and
  // the buffer is not read.
  if (len == SQL_NULL_DATA) return sqlite3_bind_null(st, index), true;
  const void* p = b.target;
  auto bad_length = [&] {
    s->diag.add("HY090", 0, "Invalid string or buffer length");
    return false;
  };
  // Amounts travel as whole units, not as floating point. The limit of kCurrencyMaxUnits on either
  // side is applied to the currency type alone; other types that is_currency accepts skip it.
  if (is_currency(t)) {
    // Any C type, the platform's CY among them, as the column keeps amounts.
    if ((b.c_type == SQL_C_DEFAULT || b.c_type == SQL_C_BINARY) && len < 8) return bad_length();
    const auto units = currency_from_c(b.c_type, static_cast<const char*>(p), len);
    if (!units || (t == access_type::currency && (*units < -kCurrencyMaxUnits || *units > kCurrencyMaxUnits))) {
      s->diag.add("22003", 0, "Numeric value out of range");
      return false;
    }
    bind_value(st, index, currency_cell(t, *units));
    return true;
  }
  // A byte, short, long or yes/no column keeps a number as Access does.
  if ((whole_column(t) || t == access_type::bit) && numeric_c_type(b.c_type)) {
    const auto number = number_from_c(b.c_type, static_cast<const char*>(p), len);
    // Two ways to fail, told apart by number: a buffer that gives no number reports 22018, a
    // number the column cannot keep reports 22003.
    const auto kept = number ? kept_number(t, *number) : std::nullopt;
    if (!kept) {
      if (number) s->diag.add("22003", 0, "Numeric value out of range");
      else s->diag.add("22018", 0, "The value does not fit the parameter's type");
      return false;
    }
    bind_value(st, index, *kept);
    return true;
  }
  switch (b.c_type) {
    case SQL_C_DEFAULT:
    case SQL_C_BINARY: {
      // A raw buffer is read in the layout of the column's own type, so each case below first
      // checks that the length covers it. SQL_NTS is negative and so is refused here; only the
      // SQL_C_CHAR case resolves it.
      if (len < 0) return bad_length();
      const auto n = static_cast<size_t>(len);
      switch (t) {
        case access_type::byte:
          return n < 1 ? bad_length() : (sqlite3_bind_int(st, index, read_as<uint8_t>(p)), true);
        case access_type::smallint:
          return n < 2 ? bad_length() : (sqlite3_bind_int(st, index, read_as<int16_t>(p)), true);
        case access_type::counter:
        case access_type::integer:
          return n < 4 ? bad_length() : (sqlite3_bind_int(st, index, read_as<int32_t>(p)), true);
        case access_type::single_:
          return n < 4 ? bad_length() : bind_real(s, st, index, read_as<float>(p));
        case access_type::bit:
          // Any nonzero byte is stored as -1, Access's value for true.
          return n < 1 ? bad_length() : (sqlite3_bind_int(st, index, read_as<uint8_t>(p) != 0 ? -1 : 0), true);
        case access_type::datetime:
        case access_type::double_:
          if (n < 8) return bad_length();
          return bind_real(s, st, index, read_as<double>(p));
        case access_type::guid: {
          if (n < 16) return bad_length();
          char text[kGuidTextLength];
          guid_text_from_bytes(static_cast<const unsigned char*>(p), text);
          // The text lies in a local array that is gone before the statement runs, so SQLite must
          // take its own copy, unlike the application's buffers bound with SQLITE_STATIC.
          return sqlite3_bind_text(st, index, text, kGuidTextLength, SQLITE_TRANSIENT), true;
        }
        case access_type::longbinary:
        case access_type::binary:
        case access_type::expression:
          // SQLite binds NULL when the blob pointer is null, so an empty value passes "" to remain
          // a blob of zero bytes.
          return sqlite3_bind_blob(st, index, n ? p : "", static_cast<int>(n), SQLITE_STATIC), true;
        default: {
          const char* text = static_cast<const char*>(p);
          return sqlite3_bind_text(st, index, text, static_cast<int>(text_length(text, n)), SQLITE_STATIC), true;
        }
      }
    }
    case SQL_C_CHAR: {
      if (len == SQL_NTS) len = static_cast<SQLLEN>(std::strlen(static_cast<const char*>(p)));
      if (len < 0) return bad_length();
      const char* text = static_cast<const char*>(p);
      size_t n = static_cast<size_t>(len);
      // Text columns let text_length decide how many of the bytes count; for other column types
      // the whole given length is bound.
      if (t == access_type::text || t == access_type::longchar) n = text_length(text, n);
      return sqlite3_bind_text(st, index, text, static_cast<int>(n), SQLITE_STATIC), true;
    }
    case SQL_C_LONG:
    // From here on the C type alone fixes how many bytes are read; len has served only to detect a
    // null.
    case SQL_C_SLONG: return sqlite3_bind_int64(st, index, read_as<int32_t>(p)), true;
    case SQL_C_ULONG: return sqlite3_bind_int64(st, index, read_as<uint32_t>(p)), true;
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return sqlite3_bind_int64(st, index, read_as<int16_t>(p)), true;
    case SQL_C_USHORT: return sqlite3_bind_int64(st, index, read_as<uint16_t>(p)), true;
    case SQL_C_UTINYINT: return sqlite3_bind_int64(st, index, read_as<uint8_t>(p)), true;
    case SQL_C_TINYINT:
    case SQL_C_STINYINT: return sqlite3_bind_int64(st, index, read_as<int8_t>(p)), true;
    case SQL_C_SBIGINT:
    case SQL_C_UBIGINT: return sqlite3_bind_int64(st, index, read_as<int64_t>(p)), true;
    case SQL_C_DOUBLE: return bind_real(s, st, index, read_as<double>(p));
    default:
      s->diag.add("HY003", 0, "Program type out of range");
      return false;
  }
}

// The bound data columns that take part (not ignored, base column known), in s->bulk_scratch.
bool bound_columns(stmt_handle* s) {
  s->bulk_scratch.clear();
  return s->bindings.each([&](int col, const column_binding& b) {
    // Column 0 is the bookmark and is not written as data. An ignored column is left out of the
    // SQL altogether, so an add gives it its default and an update keeps its old value.
    if (col == 0 || (b.indicator && *b.indicator == SQL_COLUMN_IGNORE)) return true;
    // Column numbers start at 1, while s->columns starts at 0.
    if (static_cast<size_t>(col) > s->columns.size() || s->columns[col - 1].base_column.empty()) {
      s->diag.add("HY000", 0, "Column " + std::to_string(col) + " cannot be updated");
      return false;
    }
    s->bulk_scratch.push_back(col);
    return true;
  });
}

// Prepares (or reuses) the statement for this operation and the columns in s->bulk_scratch.
sqlite3_stmt* bulk_statement(stmt_handle* s, char op) {
  const std::vector<int>& cols = s->bulk_scratch;
  // The SQL text depends on the operation and the column list, so both must match. Adding rows
  // with columns 1 and 3 bound prepares once; ignoring column 3 for the next row prepares again.
  if (s->bulk_stmt && s->bulk_op == op && s->bulk_columns == cols) {
    sqlite3_reset(s->bulk_stmt);
    return s->bulk_stmt;  // every parameter is bound again
  }
  sqlite3_finalize(s->bulk_stmt);
  // Cleared at once so that a failed prepare leaves no pointer to a finalized statement for the
  // next call to reuse or finalize again.
  s->bulk_stmt = nullptr;
  std::string sql;
  const std::string table = quote_name(s->table);
  if (op == 'A') {
    if (cols.empty()) {
      // SQLite does not accept an empty column list with VALUES (), so a row with nothing bound
      // needs this form.
      sql = "INSERT INTO " + table + " DEFAULT VALUES";
    } else {
      std::string names, marks;
      for (int c : cols) {
        names += (names.empty() ? "" : ",") + quote_name(s->columns[c - 1].base_column);
        marks += marks.empty() ? "?" : ",?";
      }
      sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
    }
  } else if (op == 'U') {
    std::string sets;
    for (int c : cols) sets += (sets.empty() ? "" : ",") + quote_name(s->columns[c - 1].base_column) + "=?";
    // The rowid is the last parameter, after one for each column; change_row counts on this when
    // it binds the bookmark.
    sql = "UPDATE " + table + " SET " + sets + " WHERE rowid=?";
  } else {
    sql = "DELETE FROM " + table + " WHERE rowid=?";
  }
  if (sqlite3_prepare_v2(s->dbc->db, sql.c_str(), -1, &s->bulk_stmt, nullptr) != SQLITE_OK) {
    sqlite_error(s->diag, s->dbc->db, sqlite3_errcode(s->dbc->db));
    sqlite3_finalize(s->bulk_stmt);
    s->bulk_stmt = nullptr;
    return nullptr;
  }
  s->bulk_op = op;
  s->bulk_columns = cols;
  return s->bulk_stmt;
}

// Walks bulk_scratch in the order bulk_statement used to write the SQL, so the parameter numbers
// agree with the columns. For a delete the list is empty and nothing is bound here.
bool bind_columns(stmt_handle* s, sqlite3_stmt* st) {
  int index = 1;
  for (int c : s->bulk_scratch)
    if (!bind_input(s, st, index++, *s->bindings.find(c), s->columns[c - 1].type)) return false;
  return true;
}

// Reads the bookmark from the buffer bound to column 0 as 4 raw bytes, whatever C type it was
// bound with. Without such a binding there is no row to name, and the call fails.
bool bound_bookmark(stmt_handle* s, uint32_t& bm) {
  const column_binding* b = s->bindings.find(0);
  if (!b) {
    s->diag.add("HY111", 0, "Invalid bookmark value");
    return false;
  }
  std::memcpy(&bm, b->target, 4);
  return true;
}

// Runs the change; result is the new rowid (add) or the rows changed. One
// row's change is never interrupted: it may share its transaction with
// earlier ones.
SQLRETURN step(stmt_handle* s, sqlite3_stmt* st, bool add, sqlite3_int64& result) {
  dbc_handle* dbc = s->dbc;
  // Held until the result is read: the last rowid and the change count belong to the connection,
  // and another statement run in between would replace them.
  std::lock_guard<std::mutex> guard(dbc->lock);
  bool interruptible = false;
  if (SQLRETURN r = begin_change_locked(dbc, s->diag, false, interruptible); r != SQL_SUCCESS) return r;
  s->executing = true;
  int rc = sqlite3_step(st);
  s->executing = false;
  if (rc == SQLITE_DONE) result = add ? sqlite3_last_insert_rowid(dbc->db) : sqlite3_changes(dbc->db);
  SQLRETURN r = rc == SQLITE_DONE ? SQL_SUCCESS : sqlite_error(s->diag, dbc->db, rc);
  // Ends the statement before the change is closed. The bindings survive a reset and may still
  // point into the application's buffers, which is why each use binds every parameter again before
  // stepping.
  sqlite3_reset(st);
  end_change_locked(dbc);
  return r;
}

// A counter bound to be left out of an add (SQL_COLUMN_IGNORE) receives the
// value the new record got, so that the caller learns the record's key
// without fetching it. The counter is the rowid.
void give_counter(stmt_handle* s, sqlite3_int64 id) {
  s->bindings.each([&](int col, const column_binding& b) {
    if (col == 0 || !b.target || !b.indicator || *b.indicator != SQL_COLUMN_IGNORE) return true;
    if (static_cast<size_t>(col) > s->columns.size() || s->columns[col - 1].type != access_type::counter) return true;
    // Writes only where 4 bytes are known to fit: a long type, or a raw binding of at least that
    // length. Other bindings are left untouched. The indicator keeps SQL_COLUMN_IGNORE, so the
    // next add leaves the counter out again.
    const bool four_bytes = b.c_type == SQL_C_SLONG || b.c_type == SQL_C_LONG || b.c_type == SQL_C_ULONG ||
                            ((b.c_type == SQL_C_BINARY || b.c_type == SQL_C_DEFAULT) && b.length >= 4);
    if (four_bytes) {
      const int32_t value = static_cast<int32_t>(id);
      std::memcpy(b.target, &value, sizeof value);
    }
    return true;
  });
}

// Inserts the row first and then extends the keyset, so a failed bind or insert leaves keys,
// deleted and key_index as they were.
SQLRETURN add_row(stmt_handle* s) {
  if (!bound_columns(s)) return SQL_ERROR;
  sqlite3_stmt* st = bulk_statement(s, 'A');
  if (!st || !bind_columns(s, st)) return SQL_ERROR;
  sqlite3_int64 id = 0;
  if (SQLRETURN rc = step(s, st, true, id); rc != SQL_SUCCESS) return rc;
  // A bookmark is 4 unsigned bytes, so only rowids from 1 to 4294967295 can be handed back whole.
  if (id <= 0 || id > UINT32_MAX) return s->diag.add("HY000", 0, "Record number out of the bookmark range");
  // The new key goes to the end whatever its value. After keys 1, 2, 7 a new 8 keeps the order,
  // while a new 5 ends it and the flag must say so.
  if (!s->keys.empty() && s->keys.back() > id) s->keys_sorted = false;
  s->keys.push_back(id);
  // deleted runs parallel to keys, one flag for each position, so the two must grow together.
  s->deleted.push_back(0);
  // An index already filled must learn the new position; an empty one stays empty.
  if (!s->key_index.empty()) s->key_index.emplace(id, s->keys.size() - 1);
  s->row_count = 1;
  give_counter(s, id);
  if (const column_binding* b = s->bindings.find(0)) {
    const uint32_t bm = static_cast<uint32_t>(id);
    std::memcpy(b->target, &bm, 4);
    if (b->indicator) *b->indicator = 4;
  }
  return SQL_SUCCESS;
}

// Updates or deletes the one row whose rowid is the bookmark, through the same statement cache and
// step as add_row.
SQLRETURN change_row(stmt_handle* s, bool remove) {
  uint32_t bm;
  if (!bound_bookmark(s, bm)) return SQL_ERROR;
  // A delete does not call bound_columns, so columns left from an earlier call would otherwise be
  // bound and would shift the rowid's parameter number.
  s->bulk_scratch.clear();
  if (!remove && !bound_columns(s)) return SQL_ERROR;
  // With every column ignored the SET list would be empty, which is not valid SQL, so the call
  // succeeds without running anything.
  if (!remove && s->bulk_scratch.empty()) return SQL_SUCCESS;
  sqlite3_stmt* st = bulk_statement(s, remove ? 'D' : 'U');
  if (!st || !bind_columns(s, st)) return SQL_ERROR;
  // Parameter numbers start at 1: an update of three columns has the rowid as parameter 4, a
  // delete has it as parameter 1.
  sqlite3_bind_int64(st, static_cast<int>(s->bulk_scratch.size()) + 1, bm);
  sqlite3_int64 changed = 0;
  if (SQLRETURN rc = step(s, st, false, changed); rc != SQL_SUCCESS) return rc;
  // A rowid that matches no row is no error to SQLite, so the count is what reveals it. An update
  // that writes equal values still counts its row.
  if (changed == 0)
    return s->diag.add("HY000", 0, "The record is deleted or its bookmark is not valid");
  s->row_count = 1;
  if (remove) {
    // The key stays in place and is only flagged, so the positions of the rows after it do not
    // move. A bookmark outside this keyset gives a negative index and there is nothing to flag.
    if (long at = bookmark_index(s, bm); at >= 0) s->deleted[at] = 1;
  }
  return SQL_SUCCESS;
}

}  // namespace

SQLRETURN SQL_API SQLBulkOperations(SQLHSTMT h, SQLSMALLINT op) {
  auto* handle = static_cast<handle_base*>(h);
  // The kind is checked through the base class before the cast to stmt_handle, since the caller
  // may pass another kind of handle.
  if (!handle || handle->kind != handle_kind::stmt) return SQL_INVALID_HANDLE;
  auto* s = static_cast<stmt_handle*>(handle);
  s->diag.clear();
  if (s->cursor == cursor_kind::none) return s->diag.add("24000", 0, "Invalid cursor state");
  if (s->cursor != cursor_kind::keyset)
    return s->diag.add("HYC00", 0, "Bulk operations need a keyset cursor over one table");
  // Changes run on s->dbc->db, so a cursor that reads through a different connection is treated as
  // read-only too.
  if (s->concurrency == SQL_CONCUR_READ_ONLY || s->conn != s->dbc->db)
    return s->diag.add("HY092", 0, "The cursor is read-only");
  switch (op) {
    case SQL_ADD: return add_row(s);
    case SQL_UPDATE_BY_BOOKMARK: return change_row(s, false);
    case SQL_DELETE_BY_BOOKMARK: return change_row(s, true);
    default: return s->diag.add("HYC00", 0, "Optional feature not implemented");
  }
}
