// The shape of a select the driver has rewritten, read from its final tokens:
// the single table a keyset names rows of, and the columns aggregates read.
// Used by statement.cpp (describing results, keysets) and param_describe.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "access_tokens.h"

namespace hb::odbc {

// A select over one table, whose rows a keyset can name by rowid.
struct select_shape {
  std::string select_list;  // text between SELECT and FROM
  std::string table_part;   // the table and its alias
  std::string table;        // the table name, unquoted
  std::string after_from;   // everything after FROM
};
std::optional<select_shape> single_table_select(const std::vector<token>& t);

// For each result column of a select, the column that a min(), max(), sum()
// or avg() of it reads ("" for any other item), and the tables its FROM clause names; so an
// aggregate of a date column can be typed as a date. nullopt for a statement
// that is not a select, or a select list with a star.
struct min_max_shape {
  std::vector<std::string> columns;
  std::vector<std::string> functions;  // min, max, sum or avg, lower case, by column
  std::vector<std::string> tables;
};
std::optional<min_max_shape> min_max_columns(const std::vector<token>& t);

}  // namespace hb::odbc
