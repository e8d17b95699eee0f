// The catalogue of keys and types: primary keys, the columns that name a row,
// foreign keys and the dialect's data types, as result sets.
#include <strings.h>

#include <vector>

#include "driver.h"

using namespace hb::odbc;

namespace {

constexpr access_type T = access_type::text;
constexpr access_type S = access_type::smallint;
constexpr access_type I = access_type::integer;

std::string col_text(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

cell_value nothing() { return cell_value{}; }

struct key_column {
  std::string name;
  access_type type;
  // Place in the key, from 1, which need not follow the order of the columns in the table.
  int seq;
};

// The primary key's columns of a table, in key order.
SQLRETURN primary_key(stmt_handle* s, const std::string& table, std::vector<key_column>& out) {
  // pk is 0 for columns outside the key and otherwise their place in it: for a table (a, b) with
  // PRIMARY KEY (b, a), out receives b with 1 and then a with 2. A table without a key, or an
  // unknown one, leaves out as it was and still returns success.
  return catalog_query(s, "SELECT name, type, pk FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk",
                       {table.c_str()}, [&](sqlite3_stmt* st) {
                         const std::string col = col_text(st, 0);
                         // The declared type alone does not show AUTOINCREMENT, so the flag is
                         // fetched here and handed to access_type_of with the type.
                         int autoinc = 0;
                         sqlite3_table_column_metadata(s->dbc->db, nullptr, table.c_str(), col.c_str(), nullptr,
                                                       nullptr, nullptr, nullptr, &autoinc);
                         out.push_back({col, access_type_of(col_text(st, 1), autoinc != 0), sqlite3_column_int(st, 2)});
                       });
}

// The dialect's types, each with its ODBC type, size and create parameters,
// in the order SQLGetTypeInfo gives them: by ODBC type, the closest first.
struct type_row {
  const char* name;
  SQLSMALLINT type;
  long size;
  // The text that opens a literal of this type, or null for none; SQLGetTypeInfo derives the
  // closing text from it.
  const char* prefix;
  const char* create_params;
  // This flag and auto_unique reach the caller only for types that numeric() accepts; for the
  // others the cells are null.
  bool is_unsigned;
  bool auto_unique;
  // False is reported as SQL_PRED_CHAR, meaning the column can be searched only with LIKE.
  bool searchable;
};
// Rows go out in this order without sorting, so a new type has to be placed by its ODBC type code,
// and among rows with the same code by how close it is.
const type_row kTypes[] = {
    {"GUID", SQL_GUID, 36, "{guid {", nullptr, false, false, true},
    {"YESNO", SQL_BIT, 1, nullptr, nullptr, false, false, true},
    {"BYTE", SQL_TINYINT, 3, nullptr, nullptr, true, false, true},
    {"LONGBINARY", SQL_LONGVARBINARY, 1073741823, "0x", nullptr, false, false, false},
    {"LONGCHAR", SQL_LONGVARCHAR, 1073741823, "'", nullptr, false, false, false},
    {"MEMO", SQL_LONGVARCHAR, 1073741823, "'", nullptr, false, false, false},
    {"CURRENCY", SQL_DECIMAL, 19, nullptr, nullptr, false, false, true},
    {"INTEGER", SQL_INTEGER, 10, nullptr, nullptr, false, false, true},
    {"LONG", SQL_INTEGER, 10, nullptr, nullptr, false, false, true},
    {"COUNTER", SQL_INTEGER, 10, nullptr, nullptr, false, true, true},
    {"SMALLINT", SQL_SMALLINT, 5, nullptr, nullptr, false, false, true},
    {"SINGLE", SQL_REAL, 7, nullptr, nullptr, false, false, true},
    {"DOUBLE", SQL_DOUBLE, 15, nullptr, nullptr, false, false, true},
    {"VARCHAR", SQL_VARCHAR, 255, "'", "max length", false, false, true},
    {"TEXT", SQL_VARCHAR, 255, "'", "max length", false, false, true},
    // To the millisecond, which the stored day number keeps.
    {"DATETIME", SQL_TYPE_TIMESTAMP, 23, "#", nullptr, false, false, true},
};

// Decides which types get a sign, an auto-unique flag and a radix. SQL_BIT is not among them, so
// YESNO has null in those cells.
bool numeric(SQLSMALLINT t) {
  return t == SQL_TINYINT || t == SQL_INTEGER || t == SQL_SMALLINT || t == SQL_DOUBLE || t == SQL_REAL ||
         t == SQL_DECIMAL;
}

}  // namespace

// Gives one row per dialect type that matches the requested ODBC type. A type the dialect lacks
// gives an empty result set and success, not an error.
SQLRETURN SQL_API SQLGetTypeInfo(SQLHSTMT h, SQLSMALLINT type) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  set_columns(s, {{"TYPE_NAME", T}, {"DATA_TYPE", S}, {"COLUMN_SIZE", I}, {"LITERAL_PREFIX", T},
                  {"LITERAL_SUFFIX", T}, {"CREATE_PARAMS", T}, {"NULLABLE", S}, {"CASE_SENSITIVE", S},
                  {"SEARCHABLE", S}, {"UNSIGNED_ATTRIBUTE", S}, {"FIXED_PREC_SCALE", S}, {"AUTO_UNIQUE_VALUE", S},
                  {"LOCAL_TYPE_NAME", T}, {"MINIMUM_SCALE", S}, {"MAXIMUM_SCALE", S}, {"SQL_DATA_TYPE", S},
                  {"SQL_DATETIME_SUB", S}, {"NUM_PREC_RADIX", I}, {"INTERVAL_PRECISION", S}});
  // An ODBC 2 caller names dates by their old codes.
  if (type == SQL_TIMESTAMP) type = SQL_TYPE_TIMESTAMP;
  for (const type_row& t : kTypes) {
    // Several names can share one code: SQL_INTEGER returns INTEGER, LONG and COUNTER, in that
    // order.
    if (type != SQL_ALL_TYPES && type != t.type) continue;
    auto opt = [](const char* v) { return v ? text_cell(v) : nothing(); };
    // Derived from the prefix: "{guid {" closes with "}}", "0x" has no closing text, and a quote
    // or "#" closes with itself. A new prefix that begins with "{" or "0" falls under the same
    // first-character tests.
    const char* suffix = t.prefix ? (t.prefix[0] == '{' ? "}}" : t.prefix[0] == '0' ? nullptr : t.prefix) : nullptr;
    const bool is_date = t.type == SQL_TYPE_TIMESTAMP;
    // Currency has a fixed scale of 4, so minimum and maximum are equal, while a date may have 0
    // to 3 fractional digits. Only COUNTER has auto_unique set, so it alone is reported as not
    // nullable.
    s->rows.push_back({text_cell(t.name), number_cell(t.type), number_cell(t.size), opt(t.prefix), opt(suffix),
                       opt(t.create_params), number_cell(t.auto_unique ? SQL_NO_NULLS : SQL_NULLABLE),
                       number_cell(SQL_FALSE),
                       number_cell(t.searchable ? SQL_SEARCHABLE : SQL_PRED_CHAR),
                       numeric(t.type) ? number_cell(t.is_unsigned) : nothing(), number_cell(SQL_FALSE),
                       numeric(t.type) ? number_cell(t.auto_unique) : nothing(), text_cell(t.name),
                       t.type == SQL_DECIMAL ? number_cell(4) : is_date ? number_cell(0) : nothing(),
                       t.type == SQL_DECIMAL ? number_cell(4) : is_date ? number_cell(3) : nothing(),
                       number_cell(is_date ? SQL_DATETIME : t.type), is_date ? number_cell(SQL_CODE_TIMESTAMP) : nothing(),
                       numeric(t.type) ? number_cell(t.type == SQL_DOUBLE || t.type == SQL_REAL ? 2 : 10) : nothing(),
                       nothing()});
  }
  return SQL_SUCCESS;
}

// Gives one row per key column, in key order. The table name is taken as it is, not as a pattern,
// and a table without a primary key gives an empty result set with success.
SQLRETURN SQL_API SQLPrimaryKeys(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR* table,
                                 SQLSMALLINT table_len) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!table) return s->diag.add("HY009", 0, "Invalid use of null pointer");
  const std::string name = arg_string(table, table_len);
  std::vector<key_column> keys;
  if (SQLRETURN rc = primary_key(s, name, keys); rc != SQL_SUCCESS) return rc;
  set_columns(s, {{"TABLE_CAT", T}, {"TABLE_SCHEM", T}, {"TABLE_NAME", T}, {"COLUMN_NAME", T}, {"KEY_SEQ", S},
                  {"PK_NAME", T}});
  // The key's name is the same text as kPrimaryKeyIndex in catalog.cpp; keep the two equal, so
  // that a caller can match the key with its index in SQLStatistics.
  for (const key_column& k : keys)
    s->rows.push_back({nothing(), nothing(), text_cell(name), text_cell(k.name), number_cell(k.seq),
                       text_cell("PrimaryKey")});
  return SQL_SUCCESS;
}

// The best set of columns to name a row is the primary key; no column
// changes by itself when a row changes.
SQLRETURN SQL_API SQLSpecialColumns(SQLHSTMT h, SQLUSMALLINT identifier, SQLCHAR*, SQLSMALLINT, SQLCHAR*,
                                    SQLSMALLINT, SQLCHAR* table, SQLSMALLINT table_len, SQLUSMALLINT scope,
                                    SQLUSMALLINT) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!table) return s->diag.add("HY009", 0, "Invalid use of null pointer");
  if (identifier != SQL_BEST_ROWID && identifier != SQL_ROWVER)
    return s->diag.add("HY097", 0, "Column type out of range");
  if (scope != SQL_SCOPE_CURROW && scope != SQL_SCOPE_TRANSACTION && scope != SQL_SCOPE_SESSION)
    return s->diag.add("HY098", 0, "Scope type out of range");
  const std::string name = arg_string(table, table_len);
  std::vector<key_column> keys;
  // For SQL_ROWVER nothing is read and keys stays empty, so the caller gets the columns of the
  // result set but no rows.
  if (identifier == SQL_BEST_ROWID)
    if (SQLRETURN rc = primary_key(s, name, keys); rc != SQL_SUCCESS) return rc;
  set_columns(s, {{"SCOPE", S}, {"COLUMN_NAME", T}, {"DATA_TYPE", S}, {"TYPE_NAME", T}, {"COLUMN_SIZE", I},
                  {"BUFFER_LENGTH", I}, {"DECIMAL_DIGITS", S}, {"PSEUDO_COLUMN", S}});
  // The scope reported is the session whichever of the three was asked for. Sizes are worked out
  // from the type alone, as key_column holds no declared length.
  for (const key_column& k : keys)
    s->rows.push_back({number_cell(SQL_SCOPE_SESSION), text_cell(k.name), number_cell(sql_type_of(k.type)),
                       text_cell(access_type_name(k.type)), number_cell(column_size_of(k.type)),
                       number_cell(octet_length_of(k.type)), number_cell(0), number_cell(SQL_PC_NOT_PSEUDO)});
  return SQL_SUCCESS;
}

// Lists references by the referenced table, the referencing table or both; at least one must be
// given. SQLite records a reference with the table that declares it, so when only the referenced
// table is known, each user table has to be read and its references filtered.
SQLRETURN SQL_API SQLForeignKeys(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR* pk_table,
                                 SQLSMALLINT pk_len, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT, SQLCHAR* fk_table,
                                 SQLSMALLINT fk_len) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!pk_table && !fk_table) return s->diag.add("HY009", 0, "Invalid use of null pointer");
  const std::string pk = pk_table ? arg_string(pk_table, pk_len) : "";
  const std::string fk = fk_table ? arg_string(fk_table, fk_len) : "";
  std::vector<std::string> tables;
  // With the referencing table named, its own list is enough, and the referenced table, if also
  // given, only filters it.
  if (fk_table) {
    tables.push_back(fk);
  } else if (SQLRETURN rc = catalog_query(
                 s, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                 {}, [&](sqlite3_stmt* st) { tables.push_back(col_text(st, 0)); });
             rc != SQL_SUCCESS) {
    return rc;
  }
  struct reference {
    std::string pk_table, pk_column, fk_table, fk_column;
    // id numbers the foreign key within its table and seq is the column's place in it, from 1. The
    // columns of one key share the id.
    int seq, id;
  };
  std::vector<reference> found;
  for (const std::string& t : tables) {
    SQLRETURN rc = catalog_query(s, "SELECT id, seq, \"table\", \"from\", \"to\" FROM pragma_foreign_key_list(?1)",
                                 {t.c_str()}, [&](sqlite3_stmt* st) {
                                   const std::string target = col_text(st, 2);
                                   // The target is spelled as in the REFERENCES clause, which may
                                   // differ in case from the caller's spelling, so case is
                                   // ignored. Without pk_table nothing is filtered out.
                                   if (pk_table && strcasecmp(target.c_str(), pk.c_str()) != 0) return;
                                   // SQLite counts seq from 0, so 1 is added: a key over two
                                   // columns gives two entries with seq 1 and 2.
                                   found.push_back({target, col_text(st, 4), t, col_text(st, 3),
                                                    sqlite3_column_int(st, 1) + 1, sqlite3_column_int(st, 0)});
                                 });
    // One failing table ends the whole call, and the references found so far are dropped.
    if (rc != SQL_SUCCESS) return rc;
  }
  set_columns(s, {{"PKTABLE_CAT", T}, {"PKTABLE_SCHEM", T}, {"PKTABLE_NAME", T}, {"PKCOLUMN_NAME", T},
                  {"FKTABLE_CAT", T}, {"FKTABLE_SCHEM", T}, {"FKTABLE_NAME", T}, {"FKCOLUMN_NAME", T},
                  {"KEY_SEQ", S}, {"UPDATE_RULE", S}, {"DELETE_RULE", S}, {"FK_NAME", T}, {"PK_NAME", T},
                  {"DEFERRABILITY", S}});
  // The name is made from the referencing table and the id: the key with id 0 in Orders becomes
  // "Orders_0", on each of its column rows, so a caller can group them.
  for (const reference& r : found)
    s->rows.push_back({nothing(), nothing(), text_cell(r.pk_table), text_cell(r.pk_column), nothing(), nothing(),
                       text_cell(r.fk_table), text_cell(r.fk_column), number_cell(r.seq), number_cell(SQL_NO_ACTION),
                       number_cell(SQL_NO_ACTION), text_cell(r.fk_table + "_" + std::to_string(r.id)), nothing(),
                       number_cell(SQL_NOT_DEFERRABLE)});
  return SQL_SUCCESS;
}
