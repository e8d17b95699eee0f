// Fuzz target: the engine's "hb_data.ini" values a user or another program
// may have written. The input is NUL-separated: a table name, its
// [PurgeTable] value, a column name and its [ColumnInfo] value. A purge
// description the cleaner would run must be one delete of its own table
// that the driver keeps as one statement.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "access_dialect.h"
#include "cleaner/db_cleaner.h"
#include "connection/table_cache.h"
#include "fuzz_support.h"

namespace {

template <size_t N>
void copy_name(char (&to)[N], std::string_view from) {
  const size_t n = std::min(from.size(), N - 1);
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

void check_purge(std::string_view table_name, std::string_view value) {
  raw_table_info table;
  copy_name(table.name, table_name);
  apply_purge_value(&table, std::string(value).c_str());
  HB_FUZZ_CHECK(terminated(table.description, sizeof table.description));
  is_customizable_purge_value(std::string(value));
  if (!is_single_delete_of(table.description, table.name)) return;
  std::vector<std::string> statements;
  std::string error;
  if (hb::odbc::rewrite_access_sql(table.description, statements, error))
    HB_FUZZ_CHECK(statements.size() == 1);
}

void check_column(std::string_view column_name, std::string_view value) {
  raw_column_info column;
  copy_name(column.name, column_name);
  parse_column_name(&column);
  apply_column_value(&column, std::string(value).c_str());
  HB_FUZZ_CHECK(terminated(column.caption, sizeof column.caption));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  hbfuzz::input in(data, size);
  const std::string_view table = in.part(), purge = in.part(), column = in.part(), info = in.part();
  check_purge(table, purge);
  check_column(column, info);
  return 0;
}
