// The Access dialect the logging engine speaks, rewritten for SQLite. Every
// rewrite rule lives in access_dialect.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "access_tokens.h"

namespace hb::odbc {

// A currency column holds its amount itself, as a REAL rounded to four
// places: its declared type gives it REAL affinity, so a whole amount stays a
// REAL. Tables made before kept ten-thousandths under the plain name.
inline constexpr const char* kCurrencyType = "CURRENCY REAL";
inline constexpr const char* kScaledCurrencyType = "CURRENCY";
// The largest amount a currency column takes: 15 significant digits, which
// a double keeps exactly to the ten-thousandth.
inline constexpr const char* kCurrencyLimit = "99999999999.9999";

// One Access statement in SQLite's words. A statement of rows (select,
// insert, update, delete, ...) is handed out as its tokens, read once from
// the client's text, for the driver's later rules to refine before it is
// printed; a table's definition as the texts of the SQLite statements that
// make it (a multi-column alter table becomes one statement per column).
struct sqlite_statement {
  std::vector<token> tokens;
  std::vector<std::string> texts;
};
// On malformed input returns false with a message in error.
bool rewrite_access_sql(const std::string& access, sqlite_statement& out, std::string& error);
// The same, printed.
bool rewrite_access_sql(const std::string& access, std::vector<std::string>& out, std::string& error);

// A select over one table, whose rows a keyset can name by rowid.
struct select_shape {
  std::string select_list;  // text between SELECT and FROM
  std::string table_part;   // the table and its alias
  std::string table;        // the table name, unquoted
  std::string after_from;   // everything after FROM
};
std::optional<select_shape> single_table_select(const std::string& sqlite_sql);

// For each result column of a select, the column that a min(), max(), sum()
// or avg() of it reads ("" for any other item), and the tables its FROM clause names; so an
// aggregate of a date column can be typed as a date. nullopt for a statement
// that is not a select, or a select list with a star.
struct min_max_shape {
  std::vector<std::string> columns;
  std::vector<std::string> functions;  // min, max, sum or avg, lower case, by column
  std::vector<std::string> tables;
};
std::optional<min_max_shape> min_max_columns(const std::string& sqlite_sql);

}  // namespace hb::odbc
