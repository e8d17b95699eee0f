// The one table of functions a statement may call: each Access function with
// the SQLite function that serves it, its arguments, the type it gives,
// what it does and whether a restricted connection may call it; and the
// functions the driver's own rewrites call. The dialect's rewrite names and
// refuses calls by it, the typing of results reads it, and so does the
// restricted connection's allow-list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "access_tokens.h"
#include "values.h"

namespace hb::odbc {

// The type a call gives: a fixed type, its first argument's, or one the
// expression parser works out from its arguments (iif, round, the
// aggregates, the currency helpers).
enum class function_result { fixed, first_argument, computed };

struct access_function {
  const char* name;    // as a statement writes it, lower case; "" for the driver's own
  const char* sqlite;  // the SQLite function that serves it
  int min_args, max_args;
  function_result result;
  access_type type;  // with function_result::fixed
  bool restricted;   // a restricted connection may call it
  const char* does;  // Access's behaviour, in short
};

// The function a statement calls by this name (any case); nullptr when the
// dialect has none.
const access_function* dialect_function(const std::string& name);
// The error of the call t[name](...) whose "(" is at open when f takes
// fewer or more arguments than it has, as the engine words it; empty when
// they fit.
std::string argument_count_error(const access_function& f, const std::vector<token>& t, size_t name, size_t open);
// The function SQLite runs under this name: the dialect's, or one the
// driver's rewrites call; nullptr for any other.
const access_function* served_function(const std::string& sqlite_name);
// Whether a restricted connection may call the SQLite function of this name.
bool restricted_may_call(const char* sqlite_name);

}  // namespace hb::odbc
