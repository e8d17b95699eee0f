// The function table: every function a statement may call, and those the
// driver's rewrites call.
#include "access_functions.h"

#include <strings.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace hb::odbc {
namespace {

using r = function_result;
using a = access_type;
// Any negative maximum means no upper limit; argument_count_error tests for less than zero.
constexpr int kAny = -1;

// The rows are filled by position, so their values must follow the order of the fields in
// access_function. A row is found by its first name when a statement is read and by its second
// when SQLite's name is known: "len" and "length" lead to the same row. The lookups return
// pointers into this array, which stay valid while the program runs.
const access_function kFunctions[] = {
    // The dialect's functions, as a statement writes them.
    {"now", "hb_now", 0, 0, r::fixed, a::datetime, true, "the local date and time"},
    {"date", "hb_date", 0, 0, r::fixed, a::datetime, true, "today's date"},
    {"datevalue", "hb_datevalue", 1, 1, r::fixed, a::datetime, true, "the day of a date or a date's text"},
    {"cdate", "hb_cdate", 1, 1, r::fixed, a::datetime, true, "a number or text as a date"},
    {"cstr", "hb_cstr", 1, 1, r::fixed, a::text, true, "a value as its text"},
    {"clng", "hb_clng", 1, 1, r::fixed, a::integer, true, "a whole number, halves rounded to even"},
    {"int", "hb_int", 1, 1, r::computed, a::expression, true, "the whole part toward minus infinity"},
    {"len", "length", 1, 1, r::fixed, a::integer, true, "the characters of a text"},
    {"ucase", "hb_ucase", 1, 1, r::fixed, a::text, true, "every letter in upper case"},
    {"lcase", "hb_lcase", 1, 1, r::fixed, a::text, true, "every letter in lower case"},
    {"iif", "iif", 3, 3, r::computed, a::expression, true, "the second or third argument by the first"},
    {"round", "hb_round", 1, 2, r::computed, a::expression, true, "rounded half to even"},
    {"format", "hb_format", 1, 2, r::fixed, a::text, true, "a number or date in a pattern"},
    {"abs", "abs", 1, 1, r::first_argument, a::expression, true, "the value without its sign"},
    {"count", "count", 1, 1, r::fixed, a::integer, true, "the rows, or the values that are not Null"},
    {"sum", "sum", 1, 1, r::computed, a::expression, true, "the sum of the values"},
    {"avg", "avg", 1, 1, r::computed, a::expression, true, "the average of the values"},
    {"min", "min", 1, 1, r::computed, a::expression, true, "the least value"},
    {"max", "max", 1, 1, r::computed, a::expression, true, "the greatest value"},
    // Served under SQLite's own names, answering as the dialect does
    // (sql_values.cpp); not offered to restricted connections.
    {"instr", "instr", 2, 3, r::fixed, a::integer, false, "where a text starts in another, ignoring case"},
    {"hex", "hex", 1, 1, r::fixed, a::text, false, "a number in hexadecimal"},
    {"log", "log", 1, 1, r::fixed, a::double_, false, "the natural logarithm"},
    {"time", "time", 0, 0, r::fixed, a::datetime, false, "the local time of day"},
    // What the driver's own rewrites call.
    {"", "hb_cat", 1, kAny, r::fixed, a::text, true, "&: texts joined, Null as empty"},
    {"", "hb_datetext", 1, 1, r::fixed, a::text, true, "a date read as a text: the General Date form"},
    {"", "hb_bound_datetext", 2, 2, r::computed, a::expression, true,
     "a value from a marker, as a date's text when the marker is bound to a date"},
    {"", "hb_divisor", 1, 1, r::first_argument, a::expression, true, "/: refuses a zero divisor"},
    {"", "hb_mod", 2, 2, r::computed, a::expression, true, "Mod on whole numbers"},
    {"", "hb_add", 2, 2, r::computed, a::expression, true, "+: joins texts, adds numbers"},
    {"", "hb_single", 1, 1, r::fixed, a::integer, true, "a subquery's rows: one at most"},
    {"", "rank", 0, 0, r::fixed, a::bigint, true, "TOP's ties"},
    {"", "like", 2, 3, r::fixed, a::integer, true, "the dialect's patterns"},
    {"", "hb_cursum", 1, 1, r::fixed, a::currency, true, "an exact sum of amounts"},
    {"", "hb_curavg", 1, 1, r::fixed, a::currency, true, "an exact average of amounts"},
    {"", "hb_curadd", 2, 2, r::fixed, a::currency, true, "amounts added exactly"},
    {"", "hb_cursub", 2, 2, r::fixed, a::currency, true, "amounts subtracted exactly"},
    {"", "hb_curmul", 2, 2, r::fixed, a::currency, true, "amounts multiplied exactly"},
    {"", "hb_amount", 1, 1, r::fixed, a::currency, true, "ten-thousandths read as the amount"},
    {"", "hb_currency", 1, 1, r::fixed, a::currency, false, "a computed amount rounded to four places"},
    {"", "hb_scaled", 1, 1, r::fixed, a::scaled_currency, false, "an amount in ten-thousandths"},
    {"", "hb_whole", 1, 1, r::computed, a::expression, false, "a number kept as a whole-number column keeps it"},
    {"", "hb_yesno", 1, 1, r::fixed, a::bit, false, "a value kept as a yes/no column keeps it"},
};

}  // namespace

// Finds the row by binary search in an index sorted by the statement's name. The index is built on
// the first call and only read afterwards; the language makes that first build happen once even
// when threads race for it.
const access_function* dialect_function(const std::string& name) {
  // Asked of every call of every statement: the names sorted once.
  static const std::vector<const access_function*> by_name = [] {
    // Pointers are sorted instead of rows, so the table keeps its written order and callers get
    // the address of the real row.
    std::vector<const access_function*> all;
    for (const access_function& f : kFunctions) all.push_back(&f);
    // The driver's own rows all have an empty name and so gather at the front. The stable sort
    // keeps them in table order.
    std::stable_sort(all.begin(), all.end(), [](const access_function* a, const access_function* b) {
      return strcasecmp(a->name, b->name) < 0;
    });
    return all;
  }();
  // This comparison must order names as the sort above does, without regard to case; with a
  // different one the binary search could miss names that are there.
  auto f = std::lower_bound(by_name.begin(), by_name.end(), name, [](const access_function* x, const std::string& n) {
    return strcasecmp(x->name, n.c_str()) < 0;
  });
  // The search gives the first name not less than the one asked for, which may be another name:
  // "foo" lands on "format". Only an equal name is an answer.
  return f != by_name.end() && strcasecmp((*f)->name, name.c_str()) == 0 ? *f : nullptr;
}

// Counts the arguments between the parentheses and compares them with the row's limits. An empty
// text means that the count fits.
std::string argument_count_error(const access_function& f, const std::vector<token>& t, size_t name, size_t open) {
  const size_t close = closing_paren(t, open, t.size());
  const size_t first = next_sig(t, open + 1);
  // count(*) and count(distinct x) take one, as written.
  const int count = first >= close ? 0 : static_cast<int>(split_commas(t, first, close).size());
  // hb_cat has a minimum of 1 and a maximum of kAny, so only the lower limit applies to it.
  if (count >= f.min_args && (f.max_args < 0 || count <= f.max_args)) return {};
  // The message quotes the call from its name through the closing parenthesis. The min keeps the
  // end within the tokens when close is already t.size().
  const std::string call = trim(join(t, name, std::min(close + 1, t.size())));
  return "Wrong number of arguments used with function in query expression '" + call + "'";
}

// Searches the table in order by SQLite's name, in any case of letters. The name a statement
// writes isn't looked at: "length" is found here and "len" isn't.
const access_function* served_function(const std::string& sqlite_name) {
  auto f = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                        [&](const access_function& x) { return strcasecmp(x.sqlite, sqlite_name.c_str()) == 0; });
  return f == std::end(kFunctions) ? nullptr : &*f;
}

bool restricted_may_call(const char* sqlite_name) {
  // A null name is caught before it could be made into a std::string, which must not be built from
  // a null pointer.
  const access_function* f = sqlite_name ? served_function(sqlite_name) : nullptr;
  // Refusal is the default: a function absent from the table is refused just like one whose flag
  // is false. "abs" may be called, "hex" has a row but may not, and a new function stays closed
  // until its row says otherwise.
  return f && f->restricted;
}

}  // namespace hb::odbc
