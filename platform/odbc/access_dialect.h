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

}  // namespace hb::odbc
