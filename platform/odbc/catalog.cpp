// The catalogue: tables, columns and indexes as result sets. Names are bound
// as parameters of SQLite's own catalogue queries, never pasted into SQL.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>

#include "driver.h"

using namespace hb::odbc;

namespace {

// Answers the ODBC catalogue calls for tables, columns and indexes by turning rows of SQLite's own
// catalogue into rows held in the statement handle. An entry point checks the handle, clears its
// diagnostics and converts the name arguments; set_columns then makes the handle a static result
// set, and catalog_query hands each SQLite row to a callback that appends to s->rows. The cells of
// a row must stand in the same order as the names given to set_columns. SQLColumns and
// SQLStatistics gather their table names or indexes first, so a failure at that stage returns
// before set_columns touches the handle.
cell_value text(const std::string& s) {
  cell_value v;
  v.type = SQLITE_TEXT;
  v.bytes = s;
  return v;
}

cell_value number(sqlite3_int64 i) {
  cell_value v;
  v.type = SQLITE_INTEGER;
  v.i = i;
  return v;
}

cell_value null() {
  return cell_value{};
}

}  // namespace

namespace hb::odbc {

// Result columns: name and whether it is a number (INTEGER/SMALLINT) or text.
void set_columns(stmt_handle* s, std::initializer_list<std::pair<const char*, access_type>> cols) {
  // The columns below are appended, not assigned, so the old cursor has to be closed before the
  // loop.
  close_cursor(s);
  for (auto& [name, type] : cols) {
    column_info c;
    c.name = name;
    c.type = type;
    s->columns.push_back(c);
  }
  s->cursor = s->executed_kind = cursor_kind::static_rows;
  s->conn = s->dbc->db;
  // One before the first row, whose index is 0.
  s->position = -1;
}

// Runs one query to its end and calls each for every row. The arguments go to ?1, ?2 and so on in
// list order. The callback must copy what it needs, because the statement is finalized before this
// returns. After an error in the middle, the rows already delivered stay with the caller and the
// message is in s->diag.
SQLRETURN catalog_query(stmt_handle* s, const char* sql, std::initializer_list<const char*> args,
                const std::function<void(sqlite3_stmt*)>& each) {
  sqlite3_stmt* st = nullptr;
  // Pragma tables are read inside the steps as well as at prepare.
  struct internal_table {
    internal_table() { driver_query = true; }
    ~internal_table() { driver_query = false; }
  } internal;
  commit_held_back(s->dbc, false);
  int rc = sqlite3_prepare_v2(s->dbc->db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) {
    // After a failed prepare st is null, which sqlite3_finalize accepts and ignores.
    sqlite3_finalize(st);
    return sqlite_error(s->diag, s->dbc->db, rc);
  }
  int i = 1;
  for (const char* a : args) {
    // A null argument is left unbound and so reads as NULL, which the queries test with "?1 IS
    // NULL" to mean no filter. The index still moves on: with {"Orders", nullptr}, ?1 is Orders
    // and ?2 stays NULL.
    if (a) sqlite3_bind_text(st, i, a, -1, SQLITE_TRANSIENT);
    ++i;
  }
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) each(st);
  // Finalized before rc is looked at, so the statement is released on success and failure alike;
  // rc still holds the result of the last step.
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return sqlite_error(s->diag, s->dbc->db, rc);
  return SQL_SUCCESS;
}

}  // namespace hb::odbc

namespace {

constexpr access_type T = access_type::text;
constexpr access_type S = access_type::smallint;
constexpr access_type I = access_type::integer;

// The catalogue argument: null or SQL_NTS text.
const char* arg(SQLCHAR* s, SQLSMALLINT len, std::string& keep) {
  // Null stays null and means no filter, while an empty string becomes a pattern that matches only
  // an empty name. The returned pointer points into keep, so keep must outlive the query and stay
  // unchanged.
  if (!s) return nullptr;
  keep = arg_string(s, len);
  return keep.c_str();
}

SQLRETURN query(stmt_handle* s, const char* sql, std::initializer_list<const char*> args,
                const std::function<void(sqlite3_stmt*)>& each) {
  return catalog_query(s, sql, args, each);
}

// SQL NULL comes back as an empty string. A caller that must tell the two apart has to ask
// sqlite3_column_type, as SQLColumns does for the default value.
std::string col_text(sqlite3_stmt* st, int i) {
  const unsigned char* t = sqlite3_column_text(st, i);
  return t ? reinterpret_cast<const char*>(t) : "";
}

// User tables matching an ODBC search pattern (null: all), SQLite's own hidden.
const char* kTablesSql =
    "SELECT name, upper(type) FROM sqlite_master WHERE type IN ('table','view') "
    "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
    "AND (?1 IS NULL OR name LIKE ?1 ESCAPE '\\') ORDER BY type, name";

// Tells whether type is in the caller's comma-separated list; an empty list or "%" takes every
// type. Quotes and spaces are dropped and letters raised, so "'Table', 'view'" becomes
// "TABLE,VIEW" and its pieces are compared whole. The type itself must already be in upper case,
// which kTablesSql sees to.
bool type_wanted(const std::string& types, const std::string& type) {
  if (types.empty() || types == "%") return true;
  std::string t;
  for (char c : types)
    if (c != '\'' && c != ' ') t += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  size_t start = 0;
  // The bound includes t.size() because a trailing comma puts start there; substr then gives an
  // empty piece, which matches no type, and the loop ends.
  while (start <= t.size()) {
    size_t comma = t.find(',', start);
    if (t.substr(start, comma == std::string::npos ? std::string::npos : comma - start) == type)
      return true;
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return false;
}

struct index_column {
  std::string name;
  // Place within the index, counted from 1.
  int position;
  bool descending;
};
struct index_info {
  std::string name;
  bool unique;
  std::vector<index_column> columns;
};

// The name the primary key's index goes by, as Access names it: not the
// table's name and a number, which the engine takes for its own field
// indexes (and may drop).
constexpr const char* kPrimaryKeyIndex = "PrimaryKey";

// A table's indexes, the unique ones first, each by name: the primary key's
// among them, also where the key is the table's own row number and has no
// index of its own; SQLite's names for the others it makes stay hidden.
SQLRETURN table_indexes(stmt_handle* s, const std::string& table, std::vector<index_info>& out) {
  bool has_key_index = false;
  SQLRETURN rc = query(s,
                       "SELECT name, \"unique\", origin FROM pragma_index_list(?1) "
                       "WHERE origin = 'pk' OR name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                       {table.c_str()}, [&](sqlite3_stmt* st) {
                         const bool key = col_text(st, 2) == "pk";
                         has_key_index = has_key_index || key;
                         // SQLite's own name is kept for now, because the column query below looks
                         // the index up by it.
                         out.push_back({col_text(st, 0), sqlite3_column_int(st, 1) != 0, {}});
                       });
  for (index_info& ix : out) {
    if (rc != SQL_SUCCESS) break;
    // The filter key=1 leaves out the extra columns SQLite stores in an index to find the row.
    // seqno counts from 0, so the first column gets position 1.
    rc = query(s, "SELECT seqno, name, desc FROM pragma_index_xinfo(?1) WHERE key=1", {ix.name.c_str()},
               [&](sqlite3_stmt* st) {
                 ix.columns.push_back({col_text(st, 1), sqlite3_column_int(st, 0) + 1, sqlite3_column_int(st, 2) != 0});
               });
    // Renamed only after its columns are read. Only the primary key's index can have this prefix
    // here, as the first query filters out the other sqlite_ names.
    if (ix.name.rfind("sqlite_autoindex_", 0) == 0) ix.name = kPrimaryKeyIndex;
  }
  if (rc == SQL_SUCCESS && !has_key_index) {
    index_info key{kPrimaryKeyIndex, true, {}};
    // pk is the column's place in the key, from 1, and serves as the position. A table without a
    // primary key yields no rows, so no index is added for it.
    rc = query(s, "SELECT name, pk FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk", {table.c_str()},
               [&](sqlite3_stmt* st) { key.columns.push_back({col_text(st, 0), sqlite3_column_int(st, 1), false}); });
    if (!key.columns.empty()) out.push_back(key);
  }
  // Sorting comes after the renaming, so the key's index is placed by the name callers see.
  std::sort(out.begin(), out.end(), [](const index_info& a, const index_info& b) {
    return a.unique != b.unique ? a.unique : a.name < b.name;
  });
  return rc;
}

}  // namespace

SQLRETURN SQL_API SQLTables(SQLHSTMT h, SQLCHAR* catalog, SQLSMALLINT catalog_len, SQLCHAR* schema,
                            SQLSMALLINT schema_len, SQLCHAR* table, SQLSMALLINT table_len, SQLCHAR* type,
                            SQLSMALLINT type_len) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  std::string t_keep;
  const char* pattern = arg(table, table_len, t_keep);
  const std::string types = type ? arg_string(type, type_len) : "";
  set_columns(s, {{"TABLE_CAT", T}, {"TABLE_SCHEM", T}, {"TABLE_NAME", T}, {"TABLE_TYPE", T},
                  {"REMARKS", T}});
  // The enumerations: catalogs and schemas (the file has none), table types.
  const std::string cat = catalog ? arg_string(catalog, catalog_len) : "<null>";
  // The "<null>" marker keeps a null pointer apart from an empty string: the enumerations below
  // are asked for with empty strings, not with missing arguments.
  const std::string sch = schema ? arg_string(schema, schema_len) : "<null>";
  const std::string tab = table ? arg_string(table, table_len) : "<null>";
  if ((cat == SQL_ALL_CATALOGS && sch.empty() && tab.empty()) || (sch == SQL_ALL_SCHEMAS && cat.empty() && tab.empty()))
    return SQL_SUCCESS;
  // "%" as type with empty names lists the types themselves. If the names are null instead, the
  // call falls through to the ordinary listing, where type_wanted takes "%" as every type.
  if (types == SQL_ALL_TABLE_TYPES && cat.empty() && sch.empty() && tab.empty()) {
    for (const char* kind : {"TABLE", "VIEW"}) s->rows.push_back({null(), null(), null(), text(kind), null()});
    return SQL_SUCCESS;
  }
  return query(s, kTablesSql, {pattern}, [&](sqlite3_stmt* st) {
    const std::string kind = col_text(st, 1);
    if (!type_wanted(types, kind)) return;
    s->rows.push_back({null(), null(), text(col_text(st, 0)), text(kind), null()});
  });
}

// Lists the columns in two stages: the matching table names are collected first, then each table
// gets its own query. The stages cannot be nested, because catalog_query must not run inside a
// callback. The catalogue and schema arguments are ignored.
SQLRETURN SQL_API SQLColumns(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                             SQLCHAR* table, SQLSMALLINT table_len, SQLCHAR* column,
                             SQLSMALLINT column_len) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  std::string t_keep, c_keep;
  const char* pattern = arg(table, table_len, t_keep);
  const char* col_pattern = arg(column, column_len, c_keep);
  std::vector<std::string> tables;
  if (SQLRETURN rc = query(s, kTablesSql, {pattern},
                           [&](sqlite3_stmt* st) { tables.push_back(col_text(st, 0)); });
      rc != SQL_SUCCESS)
    return rc;
  set_columns(s, {{"TABLE_CAT", T}, {"TABLE_SCHEM", T}, {"TABLE_NAME", T}, {"COLUMN_NAME", T},
                  {"DATA_TYPE", S}, {"TYPE_NAME", T}, {"COLUMN_SIZE", I}, {"BUFFER_LENGTH", I},
                  {"DECIMAL_DIGITS", S}, {"NUM_PREC_RADIX", S}, {"NULLABLE", S}, {"REMARKS", T},
                  {"COLUMN_DEF", T}, {"SQL_DATA_TYPE", S}, {"SQL_DATETIME_SUB", S},
                  {"CHAR_OCTET_LENGTH", I}, {"ORDINAL_POSITION", I}, {"IS_NULLABLE", T}});
  for (const auto& name : tables) {
    SQLRETURN rc = query(
        s,
        "SELECT name, type, pk, \"notnull\", dflt_value, cid FROM pragma_table_info(?1) "
        "WHERE ?2 IS NULL OR name LIKE ?2 ESCAPE '\\' ORDER BY cid",
        {name.c_str(), col_pattern}, [&](sqlite3_stmt* st) {
          const std::string col = col_text(st, 0);
          int autoinc = 0;
          sqlite3_table_column_metadata(s->dbc->db, nullptr, name.c_str(), col.c_str(), nullptr,
                                        nullptr, nullptr, nullptr, &autoinc);
          column_info info;
          set_declared_type(info, col_text(st, 1), autoinc != 0);
          const access_type t = info.type;
          // A counter is reported as not nullable even where its declaration has no NOT NULL.
          const bool not_null = sqlite3_column_int(st, 3) != 0 || t == access_type::counter;
          const short sql_type = sql_type_of(t);
          const bool is_text = t == access_type::text || t == access_type::longchar;
          // Currency has 4 decimal digits and a date 3, for milliseconds. A timestamp is split
          // into SQL_DATETIME and its subcode, while other types repeat their code and leave the
          // subcode null. cid counts from 0, so the first column has ordinal 1.
          s->rows.push_back(
              {null(), null(), text(name), text(col), number(sql_type), text(access_type_name(t)),
               number(column_size_of(info)),
               number(octet_length_of(info)),
               is_currency(t) ? number(4) : t == access_type::datetime ? number(3) : null(),
               t == access_type::double_ || is_text || t == access_type::guid ||
                       t == access_type::longbinary || t == access_type::binary || t == access_type::datetime
                   ? null()
                   : number(10),
               number(not_null ? SQL_NO_NULLS : SQL_NULLABLE), null(),
               sqlite3_column_type(st, 4) == SQLITE_NULL ? null() : text(col_text(st, 4)),
               number(sql_type == SQL_TYPE_TIMESTAMP ? SQL_DATETIME : sql_type),
               sql_type == SQL_TYPE_TIMESTAMP ? number(SQL_CODE_TIMESTAMP) : null(),
               is_text ? number(octet_length_of(info)) : null(), number(sqlite3_column_int(st, 5) + 1),
               text(not_null ? "NO" : "YES")});
        });
    if (rc != SQL_SUCCESS) return rc;
  }
  return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLStatistics(SQLHSTMT h, SQLCHAR*, SQLSMALLINT, SQLCHAR*, SQLSMALLINT,
                                SQLCHAR* table, SQLSMALLINT table_len, SQLUSMALLINT unique,
                                SQLUSMALLINT) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!table) return s->diag.add("HY009", 0, "Invalid use of null pointer");
  const std::string name = arg_string(table, table_len);
  std::vector<index_info> indexes;
  if (SQLRETURN rc = table_indexes(s, name, indexes); rc != SQL_SUCCESS) return rc;
  set_columns(s, {{"TABLE_CAT", T}, {"TABLE_SCHEM", T}, {"TABLE_NAME", T}, {"NON_UNIQUE", S},
                  {"INDEX_QUALIFIER", T}, {"INDEX_NAME", T}, {"TYPE", S},
                  {"ORDINAL_POSITION", S}, {"COLUMN_NAME", T}, {"ASC_OR_DESC", T},
                  {"CARDINALITY", I}, {"PAGES", I}, {"FILTER_CONDITION", T}});
  for (const auto& ix : indexes) {
    if (unique == SQL_INDEX_UNIQUE && !ix.unique) continue;
    // One row per index column: an index over two columns gives two rows with the same INDEX_NAME
    // and ordinals 1 and 2.
    for (const index_column& c : ix.columns)
      s->rows.push_back({null(), null(), text(name), number(!ix.unique), null(), text(ix.name),
                         number(SQL_INDEX_OTHER), number(c.position), text(c.name), text(c.descending ? "D" : "A"),
                         null(), null(), null()});
  }
  return SQL_SUCCESS;
}
