// Moving the cursor, reading values and bookmarks, statement attributes.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "driver.h"

using namespace hb::odbc;

namespace {

// Keys whose rows are gone still count: load_row reports such a row as deleted at its index, so
// the positions of the rows after it do not shift. On a keyset the rows are not held, just their
// keys.
long row_total(const stmt_handle* s) {
  return static_cast<long>(s->cursor == cursor_kind::keyset ? s->keys.size() : s->rows.size());
}

// Bookmarks are rowids on a keyset and row numbers from 1 on a snapshot.
uint32_t current_bookmark(const stmt_handle* s) {
  // The position must be on a row here, as -1 (before the start) or the row total (after the end)
  // would index outside keys. put_bookmark checks has_current before it asks.
  if (s->cursor == cursor_kind::keyset) return static_cast<uint32_t>(s->keys[s->position]);
  return static_cast<uint32_t>(s->position + 1);
}

}  // namespace

// Fills row from the statement's current result row, one cell for each described column, so st
// must have just stepped to SQLITE_ROW. An infinite number in a computed column, such as 1e308 *
// 10, is an overflow (22003), while one in a column with a base column passes through. On that
// error row is left partly filled, so the callers clear has_current.
SQLRETURN hb::odbc::read_row(stmt_handle* s, sqlite3_stmt* st, value_row& row) {
  row.resize(s->columns.size());
  for (size_t i = 0; i < row.size(); ++i) {
    row[i] = column_value(st, static_cast<int>(i));
    // A column read as stored keeps what an earlier build let in.
    if (row[i].type == SQLITE_FLOAT && std::isinf(row[i].d) && s->columns[i].base_column.empty())
      return s->diag.add("22003", -1, "Overflow");
  }
  return SQL_SUCCESS;
}

// The index from 0 of the row a bookmark names, or -1 when there is none. Bookmark 0 names no row.
// On a snapshot bookmark 3 is index 2, provided there are at least three rows; on a keyset the
// bookmark is looked up among the rowids.
long hb::odbc::bookmark_index(stmt_handle* s, uint32_t bm) {
  if (bm == 0) return -1;
  if (s->cursor != cursor_kind::keyset)
    return bm <= s->rows.size() ? static_cast<long>(bm) - 1 : -1;
  // Keys in ascending order need no index: a binary search finds the first key not below bm, which
  // must then equal it.
  if (s->keys_sorted) {
    auto it = std::lower_bound(s->keys.begin(), s->keys.end(), static_cast<sqlite3_int64>(bm));
    return it != s->keys.end() && *it == bm ? it - s->keys.begin() : -1;
  }
  // Keys in another order get a map from rowid to index, built at the first lookup and again
  // whenever its size differs from that of keys. The count is the sole sign of a change, so code
  // that replaces a key without changing the count must clear key_index itself.
  if (s->key_index.size() != s->keys.size()) {
    s->key_index.clear();
    for (size_t i = 0; i < s->keys.size(); ++i) s->key_index.emplace(s->keys[i], i);
  }
  auto f = s->key_index.find(bm);
  return f == s->key_index.end() ? -1 : static_cast<long>(f->second);
}

namespace {

// Gives the bookmark of the current row, both for column 0 of SQLGetData and for a bound column 0.
// It tests has_current but not current_deleted, so a deleted row still gives its bookmark although
// its values cannot be read.
SQLRETURN put_bookmark(stmt_handle* s, SQLSMALLINT type, SQLPOINTER target, SQLLEN size,
                       SQLLEN* ind) {
  if (s->use_bookmarks == SQL_UB_OFF) return s->diag.add("07009", 0, "Invalid descriptor index");
  if (!s->has_current) return s->diag.add("24000", 0, "Invalid cursor state");
  const uint64_t bm = current_bookmark(s);
  // 4-byte bookmarks; an 8-byte C type gets 8 only when the buffer says so.
  size_t n = 4;
  // A size of 0 is taken as not stated, so the 64-bit types then get 8 bytes too; a size of 4 gets
  // 4. bm is 64 bits wide so that 8 bytes can be copied, and on a little-endian machine the first
  // 4 are the whole 32-bit bookmark.
  if ((type == SQL_C_UBIGINT || type == SQL_C_SBIGINT) && (size == 0 || size >= 8)) n = 8;
  if (target) std::memcpy(target, &bm, n);
  if (ind) *ind = static_cast<SQLLEN>(n);
  return SQL_SUCCESS;
}

// For types whose size the C type fixes: the caller's buffer length is not asked for, and the
// target must have room for a whole T. memcpy is used because the target need not be aligned for
// T.
template <typename T>
SQLRETURN put_fixed(T v, SQLPOINTER target, SQLLEN* ind) {
  if (target) std::memcpy(target, &v, sizeof v);
  if (ind) *ind = sizeof v;
  return SQL_SUCCESS;
}

// Copies bytes from the piece offset; reports the remaining length and 01004
// when the buffer is short, so the caller can read on.
// nul is the width of the terminator (0 for binary data, 2 for UTF-16).
SQLRETURN put_piece(stmt_handle* s, const std::string& bytes, size_t nul, SQLPOINTER target,
                    SQLLEN size, SQLLEN* ind, size_t* offset) {
  // A 10-byte text read with SQL_C_CHAR into 5 bytes leaves room for 4 and the terminator. The
  // calls report 10, 6 and 2 remaining bytes and copy 4, 4 and 2; the first two return 01004, the
  // last SQL_SUCCESS. A null offset, as for bound columns, starts at the first byte each time.
  const size_t start = offset ? *offset : 0;
  const size_t remaining = bytes.size() - std::min(start, bytes.size());
  // A buffer too small for the terminator has no room at all, which also keeps the unsigned
  // subtraction from wrapping. Nothing is written then, but the length is still reported, so a
  // call with size 0 can ask how long a value is.
  size_t room = size <= 0 || static_cast<size_t>(size) < nul ? 0 : static_cast<size_t>(size) - nul;
  // For UTF-16 a buffer of 7 bytes leaves 5 after the terminator, cut to 4: two units and the
  // terminator, 6 bytes written. An odd count would split a unit between this piece and the next.
  if (nul == 2) room &= ~size_t{1};  // whole UTF-16 units
  const size_t n = std::min(remaining, room);
  if (target && size > 0 && static_cast<size_t>(size) >= nul) {
    std::memcpy(target, bytes.data() + start, n);
    if (nul) std::memset(static_cast<char*>(target) + n, 0, nul);
  }
  if (ind) *ind = static_cast<SQLLEN>(remaining);
  if (offset) *offset = start + (n < remaining ? n : remaining);
  if (n < remaining) return s->diag.add("01004", 0, "String data, right truncated", SQL_SUCCESS_WITH_INFO);
  return SQL_SUCCESS;
}

// A whole number into a C integer of at most 32 bits that must hold it
// (22003 when it cannot).
template <typename T>
SQLRETURN put_whole(stmt_handle* s, const cell_value& v, SQLPOINTER target, SQLLEN* ind) {
  // Up to 32 bits, the limits less or plus one are exact as doubles, which the range test below
  // depends on; with 64 bits the largest value would already be rounded.
  static_assert(sizeof(T) <= 4);
  const double d = double_of(v);
  // A real number is cut toward zero, so it fits when its whole part does. For int8_t that is
  // anything between -129 and 128, both excluded: 127.9 gives 127 and -128.9 gives -128, while
  // 128.0 is refused. NaN fails both comparisons and is refused as well.
  const bool fits = v.type == SQLITE_INTEGER
                        ? v.i >= std::numeric_limits<T>::min() && v.i <= std::numeric_limits<T>::max()
                        : d > static_cast<double>(std::numeric_limits<T>::min()) - 1 &&
                              d < static_cast<double>(std::numeric_limits<T>::max()) + 1;
  if (!fits) return s->diag.add("22003", 0, "Numeric value out of range");
  return put_fixed(static_cast<T>(v.type == SQLITE_INTEGER ? v.i : static_cast<sqlite3_int64>(d)), target, ind);
}

// Writes exactly n bytes: a shorter value is filled up with zeros and a longer one is cut. The
// indicator gives n, not the length of the value.
SQLRETURN put_fixed_bytes(const std::string& bytes, size_t n, SQLPOINTER target, SQLLEN* ind) {
  if (target) {
    std::memset(target, 0, n);
    std::memcpy(target, bytes.data(), std::min(n, bytes.size()));
  }
  if (ind) *ind = static_cast<SQLLEN>(n);
  return SQL_SUCCESS;
}

// A date number as ODBC's date, time or timestamp structure.
SQLRETURN put_date(stmt_handle* s, SQLSMALLINT type, double days, SQLPOINTER target, SQLLEN* ind) {
  // Days that give no calendar date end here with 22008, before the target is touched. For a date
  // or a time structure the other half of the value is dropped without a warning.
  auto t = parts_from_days(days);
  if (!t) return s->diag.add("22008", 0, "Datetime field overflow");
  switch (type) {
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE: {
      SQL_DATE_STRUCT d{static_cast<SQLSMALLINT>(t->year), static_cast<SQLUSMALLINT>(t->month),
                        static_cast<SQLUSMALLINT>(t->day)};
      return put_fixed(d, target, ind);
    }
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME: {
      SQL_TIME_STRUCT tm{static_cast<SQLUSMALLINT>(t->hour), static_cast<SQLUSMALLINT>(t->minute),
                         static_cast<SQLUSMALLINT>(t->second)};
      return put_fixed(tm, target, ind);
    }
    default: {
      SQL_TIMESTAMP_STRUCT ts{static_cast<SQLSMALLINT>(t->year), static_cast<SQLUSMALLINT>(t->month),
                              static_cast<SQLUSMALLINT>(t->day), static_cast<SQLUSMALLINT>(t->hour),
                              static_cast<SQLUSMALLINT>(t->minute), static_cast<SQLUSMALLINT>(t->second),
                              t->fraction};
      return put_fixed(ts, target, ind);
    }
  }
}

// One value of the current row in the C type asked for. offset is the piece
// position for SQLGetData, null for bound columns.
SQLRETURN put_value(stmt_handle* s, int col, SQLSMALLINT type, SQLPOINTER target, SQLLEN size,
                    SQLLEN* ind, size_t* offset) {
  // Column 0 goes out before the checks below, which would refuse it on a deleted row. Columns
  // count from 1 in ODBC and from 0 in columns and current, hence col - 1 further down.
  if (col == 0) return put_bookmark(s, type, target, size, ind);
  if (!s->has_current || s->current_deleted) return s->diag.add("24000", 0, "Invalid cursor state");
  if (col < 0 || static_cast<size_t>(col) > s->current.size())
    return s->diag.add("07009", 0, "Invalid descriptor index");
  const access_type t = s->columns[col - 1].type;
  const cell_value& stored = s->current[col - 1];
  // Numbers read from a currency column are its amounts to the ten-thousandth.
  cell_value amount;
  const bool currency = is_currency(t) && stored.type != SQLITE_NULL;
  // Whole ten-thousandths, or nothing when the value has no such form: 12345 units are the amount
  // 1.2345. A null is not asked for its units, so it reaches the null handling below instead of
  // being refused as out of range.
  const std::optional<int64_t> units = currency ? currency_units(t, stored) : std::nullopt;
  if (units) {
    amount.type = SQLITE_FLOAT;
    amount.d = static_cast<double>(*units) / 10000;
  }
  // Text and binary are made from the stored value, as text_of and raw_bytes are given the
  // column's type with it. SQL_C_DEFAULT is in the list because it turns into one of the two
  // further down.
  const bool as_amount = units && type != SQL_C_CHAR && type != SQL_C_WCHAR && type != SQL_C_BINARY &&
                         type != SQL_C_DEFAULT;
  // An amount beyond the platform's currency has no exact form to give.
  const bool no_exact_form = currency && !units && (type == SQL_C_BINARY || type == SQL_C_NUMERIC);
  if (no_exact_form) return s->diag.add("22003", 0, "Numeric value out of range");
  // Yes reads -1 (also where a file made before keeps 1), and 1 into a C
  // type without a sign, as into SQL_C_BIT.
  const bool unsigned_type = type == SQL_C_BIT || type == SQL_C_ULONG || type == SQL_C_USHORT ||
                             type == SQL_C_UTINYINT || type == SQL_C_UBIGINT;
  const bool yes_no = t == access_type::bit && (stored.type == SQLITE_INTEGER || stored.type == SQLITE_FLOAT);
  // Anything but zero is yes: a stored 1 read as SQL_C_LONG gives -1, and a stored -1 read as
  // SQL_C_USHORT gives 1, where put_whole would refuse -1 with 22003. The cell named amount is
  // reused to hold it.
  if (yes_no) {
    amount.type = SQLITE_INTEGER;
    amount.i = (stored.type == SQLITE_INTEGER ? stored.i != 0 : stored.d != 0) ? (unsigned_type ? 1 : -1) : 0;
  }
  const cell_value& v = as_amount || yes_no ? amount : stored;
  // Null is settled before the C type is looked at, so no conversion below meets one. The
  // indicator is the only way to report it, so a caller without one gets 22002, and the target
  // stays as it was.
  if (v.type == SQLITE_NULL) {
    if (!ind) return s->diag.add("22002", 0, "Indicator variable required but not supplied");
    *ind = SQL_NULL_DATA;
    return SQL_SUCCESS;
  }
  if (type == SQL_C_DEFAULT)
    type = t == access_type::longbinary || t == access_type::binary ? SQL_C_BINARY : SQL_C_CHAR;
  switch (type) {
    case SQL_C_BINARY: return put_piece(s, raw_bytes(t, v), 0, target, size, ind, offset);
    case SQL_C_CHAR: return put_piece(s, text_of(t, v), 1, target, size, ind, offset);
    case SQL_C_WCHAR: {
      const std::u16string wide = utf16_from_utf8(text_of(t, v));
      return put_piece(s, std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2), 2, target,
                       size, ind, offset);
    }
    case SQL_C_GUID: {
      if (t != access_type::guid) return s->diag.add("07006", 0, "Restricted data type attribute violation");
      return put_fixed_bytes(raw_bytes(t, v), 16, target, ind);
    }
    case SQL_C_TYPE_TIMESTAMP:
    case SQL_C_TIMESTAMP:
    case SQL_C_TYPE_DATE:
    case SQL_C_DATE:
    case SQL_C_TYPE_TIME:
    case SQL_C_TIME: return put_date(s, type, double_of(v), target, ind);
    case SQL_C_LONG:
    case SQL_C_SLONG: return put_whole<int32_t>(s, v, target, ind);
    case SQL_C_ULONG: return put_whole<uint32_t>(s, v, target, ind);
    case SQL_C_SHORT:
    case SQL_C_SSHORT: return put_whole<int16_t>(s, v, target, ind);
    case SQL_C_USHORT: return put_whole<uint16_t>(s, v, target, ind);
    case SQL_C_TINYINT:
    case SQL_C_STINYINT: return put_whole<int8_t>(s, v, target, ind);
    case SQL_C_UTINYINT: return put_whole<uint8_t>(s, v, target, ind);
    // The upper bound is excluded because it is 2^63, one more than the largest int64_t, while the
    // lower, -2^63, is itself a valid value. The test is negated as a whole so that NaN is refused
    // too.
    case SQL_C_SBIGINT:
      // A real number beyond 64 bits has no whole number to give.
      if (v.type == SQLITE_FLOAT && !(v.d >= -9223372036854775808.0 && v.d < 9223372036854775808.0))
        return s->diag.add("22003", 0, "Numeric value out of range");
      return put_fixed(static_cast<int64_t>(int_of(v)), target, ind);
    case SQL_C_UBIGINT: return put_fixed(static_cast<uint64_t>(int_of(v)), target, ind);
    case SQL_C_DOUBLE: return put_fixed(double_of(v), target, ind);
    case SQL_C_FLOAT: return put_fixed(static_cast<float>(double_of(v)), target, ind);
    case SQL_C_BIT: return put_fixed(static_cast<unsigned char>(int_of(v) != 0), target, ind);
    // Units go in as they are with scale 4, so an amount of 1.5 is 15000 and takes no detour
    // through a double. Whole numbers have scale 0, and other values are rounded to four decimals.
    case SQL_C_NUMERIC: {
      SQL_NUMERIC_STRUCT n;
      if (units) numeric_from_scaled(*units, 4, &n);
      else if (v.type == SQLITE_INTEGER) numeric_from_scaled(v.i, 0, &n);
      else numeric_from_scaled(static_cast<int64_t>(std::llround(double_of(v) * 10000)), 4, &n);
      return put_fixed(n, target, ind);
    }
    default: return s->diag.add("HY003", 0, "Program type out of range");
  }
}

// Reads the row at index into current; a keyset row gone from the table is deleted.
SQLRETURN load_row(stmt_handle* s, long index) {
  s->position = index;
  s->has_current = true;
  s->current_deleted = false;
  if (s->cursor == cursor_kind::static_rows) {
    s->current = s->rows[index];
    return SQL_SUCCESS;
  }
  if (s->deleted[index]) {
    s->current_deleted = true;
    return SQL_SUCCESS;
  }
  sqlite3_stmt* st = s->row_stmt;
  // A read-only keyset reads its rows on a second connection: changes held
  // back until now are committed first, so a row changed a moment ago is read as it is.
  if (s->conn != s->dbc->db) commit_held_back(s->dbc, true);
  sqlite3_bind_int64(st, 1, s->keys[index]);
  int rc;
  {
    step_scope stepping(s, true);
    rc = sqlite3_step(st);
  }
  SQLRETURN read = SQL_SUCCESS;
  // read_row needs the statement still on its row, so it runs before the reset. ROW and DONE both
  // become SQLITE_OK, which leaves just real errors for the test after the reset. DONE means that
  // no row has this key any more.
  if (rc == SQLITE_ROW) {
    read = read_row(s, st, s->current);
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    s->current_deleted = true;
    rc = SQLITE_OK;
  }
  // The reset comes before either error return, so that the next load can bind a new key and the
  // statement does not keep its read open.
  sqlite3_reset(st);
  if (read != SQL_SUCCESS) {
    s->has_current = false;
    return read;
  }
  if (rc != SQLITE_OK) {
    s->has_current = false;
    return step_error(s, s->conn, rc);
  }
  return SQL_SUCCESS;
}

SQLRETURN no_row(stmt_handle* s) {
  s->has_current = false;
  if (s->rows_fetched_ptr) *s->rows_fetched_ptr = 0;
  return SQL_NO_DATA;
}

// Behind both SQLFetch and SQLFetchScroll: moves the cursor, then fills the bound columns. A
// forward cursor steps its live statement and takes just SQL_FETCH_NEXT; the others work out an
// index and leave the reading to load_row. The position is -1 before the first row and the row
// total after the last, and both ends return SQL_NO_DATA.
SQLRETURN fetch(stmt_handle* s, SQLSMALLINT orientation, SQLLEN offset) {
  s->diag.clear();
  if (s->cursor == cursor_kind::none) return s->diag.add("24000", 0, "Invalid cursor state");
  // A new row starts SQLGetData afresh. Without this, a column read in full on the last row would
  // give SQL_NO_DATA on this one.
  s->getdata_column = -1;
  s->getdata_offset = 0;
  s->getdata_offset_done = false;
  SQLRETURN rc = SQL_SUCCESS;
  arm_statement(s);
  if (s->cursor == cursor_kind::forward) {
    if (orientation != SQL_FETCH_NEXT) return s->diag.add("HY106", 0, "Fetch type out of range");
    // The result of a step already taken is used up here once, so its row is neither skipped nor
    // read twice. Zero can stand for no such step because SQLITE_ROW and SQLITE_DONE are not zero.
    int step = s->stepped_ahead;
    s->stepped_ahead = 0;
    if (!step) {
      step_scope stepping(s, true);
      s->executing = true;
      step = sqlite3_step(s->live);
      s->executing = false;
    }
    if (step == SQLITE_DONE) return no_row(s);
    if (step != SQLITE_ROW) {
      s->has_current = false;
      return step_error(s, s->conn, step);
    }
    if (const SQLRETURN read = read_row(s, s->live, s->current); read != SQL_SUCCESS) {
      s->has_current = false;
      return read;
    }
    s->has_current = true;
    ++s->position;
  } else {
    const long n = row_total(s);
    long target;
    // With 5 rows, absolute 1 is index 0, absolute -1 is index 4, and absolute 0 stands before the
    // first row. Next stops at 5 however often it is called, and prior from there gives index 4.
    // With no rows every one of these ends in SQL_NO_DATA.
    switch (orientation) {
      case SQL_FETCH_NEXT: target = std::min(s->position + 1, n); break;
      case SQL_FETCH_PRIOR:
        // After the end (rows may have been added since): the last row.
        target = (s->position >= n || (!s->has_current && s->position >= 0)) ? n - 1 : s->position - 1;
        break;
      case SQL_FETCH_FIRST: target = 0; break;
      case SQL_FETCH_LAST: target = n - 1; break;
      case SQL_FETCH_ABSOLUTE: target = offset > 0 ? offset - 1 : offset < 0 ? n + offset : -1; break;
      case SQL_FETCH_RELATIVE: target = s->position + offset; break;
      // The offset counts from the bookmarked row, so 0 fetches that row itself. Four bytes are
      // read through the pointer at each fetch, so the application's variable must still exist
      // then.
      case SQL_FETCH_BOOKMARK: {
        if (s->use_bookmarks == SQL_UB_OFF || !s->fetch_bookmark_ptr)
          return s->diag.add("HY111", 0, "Invalid bookmark value");
        uint32_t bm;
        std::memcpy(&bm, s->fetch_bookmark_ptr, 4);
        long at = bookmark_index(s, bm);
        if (at < 0) return s->diag.add("HY111", 0, "Invalid bookmark value");
        target = at + offset;
        break;
      }
      default: return s->diag.add("HY106", 0, "Fetch type out of range");
    }
    if (target < 0) {
      s->position = -1;
      return no_row(s);
    }
    if (target >= n) {
      s->position = n;
      return no_row(s);
    }
    if ((rc = load_row(s, target)) != SQL_SUCCESS) return rc;
  }
  if (s->rows_fetched_ptr) *s->rows_fetched_ptr = 1;
  if (s->row_status_ptr) *s->row_status_ptr = s->current_deleted ? SQL_ROW_DELETED : SQL_ROW_SUCCESS;
  // A deleted row is a successful fetch that writes no bound column; the row status is where the
  // caller can see it.
  if (s->current_deleted) return SQL_SUCCESS;
  // A cut text in one column turns the result into SQL_SUCCESS_WITH_INFO, and later columns that
  // succeed do not turn it back. The null offset means a bound column cannot be read on in pieces
  // by fetching.
  const bool all = s->bindings.each([&](int col, const column_binding& b) {
    SQLRETURN r = put_value(s, col, b.c_type, b.target, b.length, b.indicator, nullptr);
    if (r == SQL_SUCCESS_WITH_INFO) rc = r;
    return r != SQL_ERROR;
  });
  return all ? rc : SQL_ERROR;
}

}  // namespace

SQLRETURN SQL_API SQLFetch(SQLHSTMT h) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  return fetch(s, SQL_FETCH_NEXT, 0);
}

SQLRETURN SQL_API SQLFetchScroll(SQLHSTMT h, SQLSMALLINT orientation, SQLLEN offset) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  return fetch(s, orientation, offset);
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT type, SQLPOINTER target,
                             SQLLEN size, SQLLEN* ind) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (s->cursor == cursor_kind::none) return s->diag.add("24000", 0, "Invalid cursor state");
  // The bookmark stays outside the piece tracking below, so it can be read any number of times and
  // does not disturb a column being read in pieces.
  if (col == 0) return put_bookmark(s, type, target, size, ind);
  if (s->getdata_column != col) {
    s->getdata_column = col;
    s->getdata_offset = 0;
  } else if (s->getdata_offset_done) {
    return SQL_NO_DATA;  // everything of this value went out in earlier calls
  }
  // The offset moves on with each piece, and only SQL_SUCCESS marks the value as finished. After a
  // 01004 the next call for the column continues, and after the last piece it gets SQL_NO_DATA; a
  // number or a null is finished after one call. Asking for another column in between starts the
  // first one over.
  size_t offset = s->getdata_offset;
  SQLRETURN rc = put_value(s, col, type, target, size, ind, &offset);
  s->getdata_offset = offset;
  s->getdata_offset_done = rc == SQL_SUCCESS;
  return rc;
}

SQLRETURN SQL_API SQLBindCol(SQLHSTMT h, SQLUSMALLINT col, SQLSMALLINT type, SQLPOINTER target,
                             SQLLEN size, SQLLEN* ind) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (col == 0 && s->use_bookmarks == SQL_UB_OFF)
    return s->diag.add("07009", 0, "Invalid descriptor index");
  // A null target removes the binding, whatever the size. Otherwise the pointers are kept and
  // written at each fetch, so the buffers must live until the column is unbound or bound again.
  // The C type and the column number are not checked against the result here; put_value does that
  // when a row is fetched.
  if (!target) {
    s->bindings.erase(col);
    return SQL_SUCCESS;
  }
  if (size < 0) return s->diag.add("HY090", 0, "Invalid string or buffer length");
  s->bindings.set(col, column_binding{type, target, size, ind});
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetStmtAttr(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  // Whole-number attributes arrive in the pointer argument itself and not behind it; the pointer
  // attributes keep value as an address.
  const auto v = reinterpret_cast<SQLULEN>(value);
  auto changed = [&] { return s->diag.add("01S02", 0, "Option value changed", SQL_SUCCESS_WITH_INFO); };
  switch (attr) {
    case SQL_ATTR_CURSOR_TYPE:
      if (v == SQL_CURSOR_DYNAMIC) {
        s->cursor_type = SQL_CURSOR_KEYSET_DRIVEN;
        return changed();
      }
      if (v != SQL_CURSOR_FORWARD_ONLY && v != SQL_CURSOR_STATIC && v != SQL_CURSOR_KEYSET_DRIVEN)
        return s->diag.add("HY024", 0, "Invalid attribute value");
      s->cursor_type = v;
      return SQL_SUCCESS;
    case SQL_ATTR_CONCURRENCY:
      if (v == SQL_CONCUR_READ_ONLY || v == SQL_CONCUR_LOCK) {
        s->concurrency = v;
        return SQL_SUCCESS;
      }
      // Any other concurrency becomes locking, and 01S02 tells the caller to ask which value is in
      // force.
      s->concurrency = SQL_CONCUR_LOCK;
      return changed();
    case SQL_ATTR_USE_BOOKMARKS:
      s->use_bookmarks = v == SQL_UB_OFF ? SQL_UB_OFF : SQL_UB_ON;
      return SQL_SUCCESS;
    case SQL_ATTR_FETCH_BOOKMARK_PTR: s->fetch_bookmark_ptr = value; return SQL_SUCCESS;
    case SQL_ATTR_ROWS_FETCHED_PTR: s->rows_fetched_ptr = static_cast<SQLULEN*>(value); return SQL_SUCCESS;
    case SQL_ATTR_ROW_STATUS_PTR: s->row_status_ptr = static_cast<SQLUSMALLINT*>(value); return SQL_SUCCESS;
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE:
      // A fetch gives one row, so a larger rowset is answered with 01S02 and SQLGetStmtAttr goes
      // on reporting 1.
      return v == 1 ? SQL_SUCCESS : changed();
    case SQL_ATTR_ROW_BIND_TYPE:
      return v == SQL_BIND_BY_COLUMN ? SQL_SUCCESS : s->diag.add("HYC00", 0, "Optional feature not implemented");
    case SQL_ATTR_ROW_BIND_OFFSET_PTR:
      return value ? s->diag.add("HYC00", 0, "Optional feature not implemented") : SQL_SUCCESS;
    case SQL_ATTR_MAX_ROWS:
    case SQL_ATTR_MAX_LENGTH:
      return v == 0 ? SQL_SUCCESS : changed();
    case SQL_ATTR_QUERY_TIMEOUT: s->query_timeout = v; return SQL_SUCCESS;
    case SQL_ATTR_PARAMSET_SIZE:
      if (v < 1) return s->diag.add("HY024", 0, "Invalid attribute value");
      s->paramset_size = v;
      return SQL_SUCCESS;
    case SQL_ATTR_PARAM_BIND_TYPE: s->param_bind_type = v; return SQL_SUCCESS;
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR: s->param_bind_offset = static_cast<SQLULEN*>(value); return SQL_SUCCESS;
    case SQL_ATTR_PARAM_STATUS_PTR: s->param_status = static_cast<SQLUSMALLINT*>(value); return SQL_SUCCESS;
    case SQL_ATTR_PARAMS_PROCESSED_PTR: s->params_processed = static_cast<SQLULEN*>(value); return SQL_SUCCESS;
    case SQL_ATTR_PARAM_OPERATION_PTR: s->param_operation = static_cast<SQLUSMALLINT*>(value); return SQL_SUCCESS;
    case SQL_ATTR_HB_RESTRICTED_READ:
      if (v > 1) return s->diag.add("HY024", 0, "Invalid attribute value");
      s->restricted = v == 1;
      return SQL_SUCCESS;
    // Accepted without being stored, whatever the value, so setting one of these changes nothing.
    case SQL_ATTR_NOSCAN:
    case SQL_ATTR_RETRIEVE_DATA:
    case SQL_ATTR_CURSOR_SCROLLABLE:
    case SQL_ATTR_CURSOR_SENSITIVITY:
    case SQL_ATTR_SIMULATE_CURSOR:
    case SQL_ATTR_ASYNC_ENABLE:
    case SQL_ATTR_ENABLE_AUTO_IPD:
      return SQL_SUCCESS;
    default: return s->diag.add("HY092", 0, "Invalid attribute/option identifier");
  }
}

SQLRETURN SQL_API SQLGetStmtAttr(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER,
                                 SQLINTEGER* len) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  SQLULEN v = 0;
  switch (attr) {
    case SQL_ATTR_CURSOR_TYPE:
      // After an execution this is the kind of cursor the statement really got, which may differ
      // from the one asked for; before it, the requested type.
      v = s->executed_kind == cursor_kind::static_rows ? SQL_CURSOR_STATIC
          : s->executed_kind == cursor_kind::keyset    ? SQL_CURSOR_KEYSET_DRIVEN
          : s->executed_kind == cursor_kind::forward   ? SQL_CURSOR_FORWARD_ONLY
                                                       : s->cursor_type;
      break;
    case SQL_ATTR_CONCURRENCY: v = s->concurrency; break;
    case SQL_ATTR_USE_BOOKMARKS: v = s->use_bookmarks; break;
    case SQL_ATTR_FETCH_BOOKMARK_PTR:
      if (value) *static_cast<SQLPOINTER*>(value) = s->fetch_bookmark_ptr;
      if (len) *len = sizeof(SQLPOINTER);
      return SQL_SUCCESS;
    case SQL_ATTR_ROW_ARRAY_SIZE:
    case SQL_ROWSET_SIZE: v = 1; break;
    case SQL_ATTR_ROW_NUMBER: v = s->has_current ? static_cast<SQLULEN>(s->position + 1) : 0; break;
    case SQL_ATTR_QUERY_TIMEOUT: v = s->query_timeout; break;
    case SQL_ATTR_PARAMSET_SIZE: v = s->paramset_size; break;
    case SQL_ATTR_PARAM_BIND_TYPE: v = s->param_bind_type; break;
    case SQL_ATTR_PARAM_BIND_OFFSET_PTR:
    case SQL_ATTR_PARAM_STATUS_PTR:
    case SQL_ATTR_PARAMS_PROCESSED_PTR:
    case SQL_ATTR_PARAM_OPERATION_PTR: {
      SQLPOINTER p = attr == SQL_ATTR_PARAM_BIND_OFFSET_PTR ? static_cast<SQLPOINTER>(s->param_bind_offset)
                     : attr == SQL_ATTR_PARAM_STATUS_PTR    ? static_cast<SQLPOINTER>(s->param_status)
                     : attr == SQL_ATTR_PARAMS_PROCESSED_PTR ? static_cast<SQLPOINTER>(s->params_processed)
                                                             : static_cast<SQLPOINTER>(s->param_operation);
      if (value) *static_cast<SQLPOINTER*>(value) = p;
      if (len) *len = sizeof(SQLPOINTER);
      return SQL_SUCCESS;
    }
    case SQL_ATTR_HB_RESTRICTED_READ: v = s->restricted ? 1 : 0; break;
    case SQL_ATTR_MAX_ROWS:
    case SQL_ATTR_MAX_LENGTH:
    case SQL_ATTR_ROW_BIND_TYPE: v = 0; break;
    case SQL_ATTR_NOSCAN: v = SQL_NOSCAN_ON; break;
    case SQL_ATTR_RETRIEVE_DATA: v = SQL_RD_ON; break;
    case SQL_ATTR_CURSOR_SCROLLABLE:
      v = s->cursor_type == SQL_CURSOR_FORWARD_ONLY ? SQL_NONSCROLLABLE : SQL_SCROLLABLE;
      break;
    default: return s->diag.add("HY092", 0, "Invalid attribute/option identifier");
  }
  // The attributes that reach this point are written as a full SQLULEN, so the caller's variable
  // must be that wide; the buffer length passed in is ignored.
  if (value) *static_cast<SQLULEN*>(value) = v;
  if (len) *len = sizeof v;
  return SQL_SUCCESS;
}
