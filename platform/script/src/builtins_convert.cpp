// The built-in conversions and tests of kind.
#include <cmath>
#include <cstdlib>

#include "builtins.h"
#include "convert.h"
#include "errors.h"
#include "text_util.h"

namespace hb::script {

// Converts a script argument to a requested kind, or reports on the kind it already has. The
// arguments come in as an array, of which these functions read only the first, and the answer is
// left in `out` as a newly built value. The conversions hand the real work to shared helpers such
// as to_long and to_double, while Int, Abs and the tests choose by the argument's kind first.
void builtin_cstr(const value* a, int, value& out) { out = value::string(to_text(a[0])); }
void builtin_cint(const value* a, int, value& out) { out = value::integer(to_integer(a[0])); }
void builtin_clng(const value* a, int, value& out) { out = value::long_(to_long(a[0])); }
void builtin_cdbl(const value* a, int, value& out) { out = value::double_(to_double(a[0])); }
void builtin_cbool(const value* a, int, value& out) { out = value::boolean(to_bool(a[0])); }

// Int and Abs keep the kind of a whole number.
void builtin_int(const value* a, int, value& out) {
  switch (a[0].type) {
    case kind::empty: out = value::integer(0); return;
    case kind::boolean: out = value::integer(a[0].i); return;
    case kind::integer: case kind::long_: out = a[0]; return;
    // Doubles and strings end as a Double, and floor rounds down, not towards zero: Int(-2.5)
    // gives -3.
    default: out = value::double_(std::floor(to_double(a[0]))); return;
  }
}

void builtin_abs(const value* a, int, value& out) {
  const value& v = a[0];
  switch (v.type) {
    case kind::empty: out = value::integer(0); return;
    case kind::boolean: case kind::integer: out = from_int64(std::llabs(v.i), true); return;
    // llabs works in 64 bits, so a Long of -2147483648 becomes 2147483648 without overflow before
    // from_int64 turns it into a value.
    case kind::long_: out = from_int64(std::llabs(v.i), false); return;
    default: out = value::double_(std::fabs(to_double(v))); return;
  }
}

void builtin_isempty(const value* a, int, value& out) { out = value::boolean(a[0].type == kind::empty); }

void builtin_isnumeric(const value* a, int, value& out) {
  // Only a string has to be parsed; a value of another kind, Empty included, counts as numeric.
  out = value::boolean(a[0].type != kind::string || parse_number(a[0].s).has_value());
}

// The enumerators carry the VarType numbers, so a String gives 8; renumbering `kind` would change
// what scripts see.
void builtin_vartype(const value* a, int, value& out) { out = value::integer(int32_t(a[0].type)); }

void builtin_typename(const value* a, int, value& out) {
  switch (a[0].type) {
    case kind::empty: out = value::string(u"Empty"); return;
    case kind::integer: out = value::string(u"Integer"); return;
    case kind::long_: out = value::string(u"Long"); return;
    case kind::double_: out = value::string(u"Double"); return;
    case kind::string: out = value::string(u"String"); return;
    case kind::boolean: out = value::string(u"Boolean"); return;
  }
}

}  // namespace hb::script
