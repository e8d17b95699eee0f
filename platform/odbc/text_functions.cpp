// The dialect's text rules on a connection: the NOCASE collation that text
// columns, keys and the rewritten comparisons use, like() with the
// dialect's patterns, and UCase and LCase, all by Unicode's simple case
// mappings; and a statement's comparisons rewritten by its tables' columns.
#include <strings.h>

#include <memory>
#include <string_view>

#include "access_like.h"
#include "driver.h"
#include "text_compare.h"
#include "unicode_case.h"

namespace hb::odbc {
namespace {

std::string_view text_of_value(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return p ? std::string_view(p, static_cast<size_t>(sqlite3_value_bytes(v))) : std::string_view();
}

int compare_nocase(void*, int n1, const void* a, int n2, const void* b) {
  return compare_folded({static_cast<const char*>(a), static_cast<size_t>(n1)},
                        {static_cast<const char*>(b), static_cast<size_t>(n2)});
}

// x LIKE pattern calls like(pattern, x). A pattern is read once per
// statement while it stays the same (a literal, or a parameter's value).
void like(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL || sqlite3_value_type(a[1]) == SQLITE_NULL)
    return sqlite3_result_null(c);
  const std::string_view pattern = text_of_value(a[0]);
  // The connection's limit keeps one comparison short where a statement
  // comes from another process.
  const int limit =
      sqlite3_limit(sqlite3_context_db_handle(c), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1);
  if (pattern.size() > static_cast<size_t>(limit))
    return sqlite3_result_error(c, "LIKE or GLOB pattern too complex", -1);
  const std::string_view text = text_of_value(a[1]);
  if (const auto* kept = static_cast<const like_pattern*>(sqlite3_get_auxdata(c, 0)))
    return sqlite3_result_int(c, kept->matches(text));
  std::optional<like_pattern> read = like_pattern::compile(pattern);
  if (!read) return sqlite3_result_error(c, "Invalid pattern string", -1);
  auto compiled = std::make_unique<like_pattern>(std::move(*read));
  sqlite3_result_int(c, compiled->matches(text));
  // SQLite may free it at once: it is not used after this.
  sqlite3_set_auxdata(c, 0, compiled.release(),
                      [](void* p) { delete static_cast<like_pattern*>(p); });
}

template <std::string (*Map)(std::string_view)>
void mapped_case(sqlite3_context* c, int, sqlite3_value** a) {
  if (sqlite3_value_type(a[0]) == SQLITE_NULL) return sqlite3_result_null(c);
  const std::string s = Map(text_of_value(a[0]));
  sqlite3_result_text(c, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

// How a column of the main database compares texts. A table this
// connection does not know yet (another connection made it) is looked for
// again once the schema is read anew, at most once for a statement.
column_text text_column(sqlite3* db, const std::string& table, const std::string& column,
                        bool& refreshed) {
  const char* declared = nullptr;
  const char* collation = nullptr;
  int pk = 0, autoinc = 0;
  auto lookup = [&] {
    return sqlite3_table_column_metadata(db, "main", table.c_str(), column.c_str(), &declared,
                                         &collation, nullptr, &pk, &autoinc);
  };
  driver_query = true;
  int rc = lookup();
  if (rc != SQLITE_OK && !refreshed &&
      sqlite3_table_column_metadata(db, "main", table.c_str(), nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr) != SQLITE_OK) {
    refreshed = true;
    sqlite3_exec(db, "SELECT 1 FROM sqlite_master WHERE 0", nullptr, nullptr, nullptr);
    rc = lookup();
  }
  driver_query = false;
  if (rc != SQLITE_OK) return column_text::none;
  const access_type t = access_type_of(declared ? declared : "", autoinc != 0);
  if (t != access_type::text && t != access_type::longchar) return column_text::other;
  return collation && strcasecmp(collation, "NOCASE") == 0 ? column_text::nocase
                                                           : column_text::binary;
}

}  // namespace

void fold_statement_texts(dbc_handle* dbc, std::vector<token>& t) {
  bool refreshed = false;
  fold_text_comparisons(t, [&](const std::string& table, const std::string& column) {
    return text_column(dbc->db, table, column, refreshed);
  });
}

void register_text_functions(sqlite3* db) {
  // The built-in NOCASE folds ASCII letters only; this one every letter
  // Unicode folds simply, in the same order for ASCII texts.
  sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, compare_nocase);
  const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  // Only the two-argument form: LIKE with ESCAPE, which the dialect does not
  // have, stays SQLite's, and the driver's catalogue queries use it.
  sqlite3_create_function(db, "like", 2, det, nullptr, like, nullptr, nullptr);
  sqlite3_create_function(db, "hb_ucase", 1, det, nullptr, mapped_case<upper_text>, nullptr,
                          nullptr);
  sqlite3_create_function(db, "hb_lcase", 1, det, nullptr, mapped_case<lower_text>, nullptr,
                          nullptr);
}

}  // namespace hb::odbc
