// The wide (UTF-16) entry points a Unicode client reaches through the driver
// manager: each converts its texts to the driver's UTF-8, runs the 8-bit
// call, and gives texts back in UTF-16, so the manager never narrows them.
#include <algorithm>
#include <cstring>

#include "driver.h"

using namespace hb::odbc;

namespace {

// A unit that is a byte from 0x80 up widened with its sign, as unixODBC's
// iusql widens each byte of its UTF-8 input.
bool widened_byte(SQLWCHAR c) { return c >= 0xFF80; }

// The length of the UTF-8 sequence that starts with lead, 0 for none.
size_t utf8_length(unsigned char lead) {
  return lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

// UTF-8 whose bytes each came as one widened unit: a run of such units
// that is whole UTF-8 sequences is taken as those bytes. Characters of the
// halfwidth forms (U+FF80 up) in that shape would be read so too; no text
// the system keeps has them.
std::string narrow_units(const SQLWCHAR* p, size_t n) {
  std::string out;
  size_t plain = 0;  // start of the units not yet converted
  auto flush = [&](size_t end) {
    out += utf8_from_utf16(reinterpret_cast<const char16_t*>(p + plain), end - plain);
  };
  for (size_t i = 0; i < n;) {
    size_t run = i;
    while (run < n && widened_byte(p[run])) ++run;
    if (run == i) {
      ++i;
      continue;
    }
    bool utf8 = true;
    for (size_t k = i; k < run && utf8;) {
      const size_t len = utf8_length(static_cast<unsigned char>(p[k] & 0xFF));
      utf8 = len > 0 && k + len <= run;
      for (size_t c = 1; utf8 && c < len; ++c) utf8 = (p[k + c] & 0xC0) == 0x80;
      k += len;
    }
    if (utf8) {
      flush(i);
      for (size_t k = i; k < run; ++k) out += static_cast<char>(p[k] & 0xFF);
      plain = run;
    }
    i = run;
  }
  flush(n);
  return out;
}

// A wide argument (units, or SQL_NTS) as UTF-8.
std::string narrow(const SQLWCHAR* p, SQLINTEGER units) {
  if (!p) return {};
  size_t n = 0;
  if (units == SQL_NTS) {
    while (p[n]) ++n;
  } else if (units > 0) {
    n = static_cast<size_t>(units);
  }
  return narrow_units(p, n);
}

// A wide argument that may be null (a catalogue pattern), kept for the call.
struct arg {
  arg(const SQLWCHAR* p, SQLSMALLINT units) : null(!p), text(narrow(p, units)) {}
  SQLCHAR* get() { return null ? nullptr : reinterpret_cast<SQLCHAR*>(text.data()); }
  bool null;
  std::string text;
};

diag_list& diag_of(SQLHANDLE h) { return static_cast<handle_base*>(h)->diag; }

// Copies a text as UTF-16 into a buffer of room units, with its length in
// units (the terminator not counted); 01004 into d when the buffer is short.
SQLRETURN put_wide(diag_list* d, const std::string& v, SQLWCHAR* out, SQLLEN room, SQLLEN* units) {
  const std::u16string w = utf16_from_utf8(v);
  if (units) *units = static_cast<SQLLEN>(w.size());
  if (!out) return SQL_SUCCESS;  // the length alone is asked for
  const size_t n = room > 0 ? std::min(w.size(), static_cast<size_t>(room - 1)) : 0;
  if (room > 0) {
    std::memcpy(out, w.data(), n * 2);
    out[n] = 0;
  }
  if (n == w.size()) return SQL_SUCCESS;
  if (d) d->add("01004", 0, "String data, right truncated", SQL_SUCCESS_WITH_INFO);
  return SQL_SUCCESS_WITH_INFO;
}

// Runs an 8-bit call whose text output put_string would write; the text it
// gave, if any, lands in text.
template <typename Call>
SQLRETURN capture(std::optional<std::string>& text, Call call) {
  text_sink = &text;
  const SQLRETURN rc = call();
  text_sink = nullptr;
  return rc;
}

// A text result after the call: lengths in units (chars) or bytes.
template <typename Len>
SQLRETURN give_text(SQLRETURN rc, diag_list* d, const std::optional<std::string>& text, SQLPOINTER out,
                    SQLLEN size, Len* len, bool bytes) {
  if (!SQL_SUCCEEDED(rc) || !text) return rc;
  SQLLEN units = 0;
  const SQLRETURN put = put_wide(d, *text, static_cast<SQLWCHAR*>(out), bytes ? size / 2 : size, &units);
  if (len) *len = static_cast<Len>(bytes ? units * 2 : units);
  return rc == SQL_SUCCESS ? put : rc;
}

// A diagnostic record read by an 8-bit call: its state and message in UTF-16.
template <typename Call>
SQLRETURN record_wide(SQLWCHAR* state, SQLWCHAR* message, SQLSMALLINT size, SQLSMALLINT* length, Call call) {
  SQLCHAR narrow_state[6] = {0};
  std::optional<std::string> text;
  const SQLRETURN rc = capture(text, [&] { return call(narrow_state); });
  if (SQL_SUCCEEDED(rc) && state)
    for (int i = 0; i < 6; ++i) state[i] = narrow_state[i];
  return give_text(rc, nullptr, text, message, size, length, false);
}

}  // namespace

SQLRETURN SQL_API SQLConnectW(SQLHDBC h, SQLWCHAR* dsn, SQLSMALLINT dsn_len, SQLWCHAR* uid, SQLSMALLINT uid_len,
                              SQLWCHAR* pwd, SQLSMALLINT pwd_len) {
  arg d(dsn, dsn_len), u(uid, uid_len), p(pwd, pwd_len);
  return SQLConnect(h, d.get(), SQL_NTS, u.get(), SQL_NTS, p.get(), SQL_NTS);
}

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC h, SQLHWND window, SQLWCHAR* in, SQLSMALLINT in_len, SQLWCHAR* out,
                                    SQLSMALLINT out_size, SQLSMALLINT* out_len, SQLUSMALLINT completion) {
  if (!h) return SQL_INVALID_HANDLE;
  arg text(in, in_len);
  std::optional<std::string> completed;
  const SQLRETURN rc = capture(completed, [&] {
    return SQLDriverConnect(h, window, text.get(), SQL_NTS, nullptr, 0, nullptr, completion);
  });
  return give_text(rc, &diag_of(h), completed, out, out_size, out_len, false);
}

SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT h, SQLWCHAR* text, SQLINTEGER len) {
  if (!text) return SQLExecDirect(h, nullptr, len);
  if (len != SQL_NTS && len < 0) return SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>("")), len);
  std::string sql = narrow(text, len);
  return SQLExecDirect(h, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
}

SQLRETURN SQL_API SQLPrepareW(SQLHSTMT h, SQLWCHAR* text, SQLINTEGER len) {
  if (!text) return SQLPrepare(h, nullptr, len);
  std::string sql = narrow(text, len);
  return SQLPrepare(h, reinterpret_cast<SQLCHAR*>(sql.data()), static_cast<SQLINTEGER>(sql.size()));
}

SQLRETURN SQL_API SQLColumnsW(SQLHSTMT h, SQLWCHAR* cat, SQLSMALLINT cat_len, SQLWCHAR* schema,
                              SQLSMALLINT schema_len, SQLWCHAR* table, SQLSMALLINT table_len, SQLWCHAR* column,
                              SQLSMALLINT column_len) {
  arg c(cat, cat_len), s(schema, schema_len), t(table, table_len), col(column, column_len);
  return SQLColumns(h, c.get(), SQL_NTS, s.get(), SQL_NTS, t.get(), SQL_NTS, col.get(), SQL_NTS);
}

SQLRETURN SQL_API SQLTablesW(SQLHSTMT h, SQLWCHAR* cat, SQLSMALLINT cat_len, SQLWCHAR* schema,
                             SQLSMALLINT schema_len, SQLWCHAR* table, SQLSMALLINT table_len, SQLWCHAR* type,
                             SQLSMALLINT type_len) {
  arg c(cat, cat_len), s(schema, schema_len), t(table, table_len), ty(type, type_len);
  return SQLTables(h, c.get(), SQL_NTS, s.get(), SQL_NTS, t.get(), SQL_NTS, ty.get(), SQL_NTS);
}

SQLRETURN SQL_API SQLStatisticsW(SQLHSTMT h, SQLWCHAR* cat, SQLSMALLINT cat_len, SQLWCHAR* schema,
                                 SQLSMALLINT schema_len, SQLWCHAR* table, SQLSMALLINT table_len, SQLUSMALLINT unique,
                                 SQLUSMALLINT reserved) {
  arg c(cat, cat_len), s(schema, schema_len), t(table, table_len);
  return SQLStatistics(h, c.get(), SQL_NTS, s.get(), SQL_NTS, t.get(), SQL_NTS, unique, reserved);
}

SQLRETURN SQL_API SQLPrimaryKeysW(SQLHSTMT h, SQLWCHAR* cat, SQLSMALLINT cat_len, SQLWCHAR* schema,
                                  SQLSMALLINT schema_len, SQLWCHAR* table, SQLSMALLINT table_len) {
  arg c(cat, cat_len), s(schema, schema_len), t(table, table_len);
  return SQLPrimaryKeys(h, c.get(), SQL_NTS, s.get(), SQL_NTS, t.get(), SQL_NTS);
}

SQLRETURN SQL_API SQLForeignKeysW(SQLHSTMT h, SQLWCHAR* pk_cat, SQLSMALLINT pk_cat_len, SQLWCHAR* pk_schema,
                                  SQLSMALLINT pk_schema_len, SQLWCHAR* pk_table, SQLSMALLINT pk_table_len,
                                  SQLWCHAR* fk_cat, SQLSMALLINT fk_cat_len, SQLWCHAR* fk_schema,
                                  SQLSMALLINT fk_schema_len, SQLWCHAR* fk_table, SQLSMALLINT fk_table_len) {
  arg a(pk_cat, pk_cat_len), b(pk_schema, pk_schema_len), c(pk_table, pk_table_len), d(fk_cat, fk_cat_len),
      e(fk_schema, fk_schema_len), f(fk_table, fk_table_len);
  return SQLForeignKeys(h, a.get(), SQL_NTS, b.get(), SQL_NTS, c.get(), SQL_NTS, d.get(), SQL_NTS, e.get(), SQL_NTS,
                        f.get(), SQL_NTS);
}

SQLRETURN SQL_API SQLSpecialColumnsW(SQLHSTMT h, SQLUSMALLINT id, SQLWCHAR* cat, SQLSMALLINT cat_len,
                                     SQLWCHAR* schema, SQLSMALLINT schema_len, SQLWCHAR* table,
                                     SQLSMALLINT table_len, SQLUSMALLINT scope, SQLUSMALLINT nullable) {
  arg c(cat, cat_len), s(schema, schema_len), t(table, table_len);
  return SQLSpecialColumns(h, id, c.get(), SQL_NTS, s.get(), SQL_NTS, t.get(), SQL_NTS, scope, nullable);
}

SQLRETURN SQL_API SQLGetTypeInfoW(SQLHSTMT h, SQLSMALLINT type) { return SQLGetTypeInfo(h, type); }

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT h, SQLUSMALLINT col, SQLWCHAR* name, SQLSMALLINT size,
                                  SQLSMALLINT* name_len, SQLSMALLINT* type, SQLULEN* column_size,
                                  SQLSMALLINT* digits, SQLSMALLINT* nullable) {
  if (!h) return SQL_INVALID_HANDLE;
  std::optional<std::string> text;
  const SQLRETURN rc = capture(text, [&] {
    return SQLDescribeCol(h, col, nullptr, 0, nullptr, type, column_size, digits, nullable);
  });
  return give_text(rc, &diag_of(h), text, name, size, name_len, false);
}

SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT h, SQLUSMALLINT col, SQLUSMALLINT field, SQLPOINTER out,
                                   SQLSMALLINT size, SQLSMALLINT* len, SQLLEN* number) {
  if (!h) return SQL_INVALID_HANDLE;
  std::optional<std::string> text;
  const SQLRETURN rc = capture(text, [&] { return SQLColAttribute(h, col, field, nullptr, 0, nullptr, number); });
  return give_text(rc, &diag_of(h), text, out, size, len, true);
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT rec, SQLWCHAR* state,
                                 SQLINTEGER* native, SQLWCHAR* message, SQLSMALLINT size, SQLSMALLINT* length) {
  return record_wide(state, message, size, length, [&](SQLCHAR* narrow_state) {
    return SQLGetDiagRec(type, h, rec, narrow_state, native, nullptr, 0, nullptr);
  });
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT type, SQLHANDLE h, SQLSMALLINT rec, SQLSMALLINT field,
                                   SQLPOINTER info, SQLSMALLINT size, SQLSMALLINT* length) {
  std::optional<std::string> text;
  const SQLRETURN rc = capture(text, [&] { return SQLGetDiagField(type, h, rec, field, info, size, length); });
  return give_text(rc, nullptr, text, info, size, length, true);
}

SQLRETURN SQL_API SQLErrorW(SQLHENV env, SQLHDBC dbc, SQLHSTMT stmt, SQLWCHAR* state, SQLINTEGER* native,
                            SQLWCHAR* message, SQLSMALLINT size, SQLSMALLINT* length) {
  return record_wide(state, message, size, length, [&](SQLCHAR* narrow_state) {
    return SQLError(env, dbc, stmt, narrow_state, native, nullptr, 0, nullptr);
  });
}

SQLRETURN SQL_API SQLGetInfoW(SQLHDBC h, SQLUSMALLINT type, SQLPOINTER out, SQLSMALLINT size, SQLSMALLINT* len) {
  if (!h) return SQL_INVALID_HANDLE;
  std::optional<std::string> text;
  const SQLRETURN rc = capture(text, [&] { return SQLGetInfo(h, type, out, size, len); });
  return give_text(rc, &diag_of(h), text, out, size, len, true);
}

// The attributes are all numbers: nothing to convert.
SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER len) {
  return SQLSetConnectAttr(h, attr, value, len);
}

SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER size,
                                     SQLINTEGER* len) {
  return SQLGetConnectAttr(h, attr, value, size, len);
}

SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER len) {
  return SQLSetStmtAttr(h, attr, value, len);
}

SQLRETURN SQL_API SQLGetStmtAttrW(SQLHSTMT h, SQLINTEGER attr, SQLPOINTER value, SQLINTEGER size,
                                  SQLINTEGER* len) {
  return SQLGetStmtAttr(h, attr, value, size, len);
}
