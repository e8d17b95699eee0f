// Values given at execution: the markers bound with SQL_DATA_AT_EXEC, asked
// for one by one through SQLParamData and given in pieces by SQLPutData.
#include <cstring>

#include "driver.h"
#include "params.h"

namespace hb::odbc {

namespace {
// The UTF-16 units before the terminator.
size_t wide_units(const char* p) {
  // Each unit is copied out with memcpy because p is a plain byte pointer that may not be aligned
  // for char16_t. The text must end in a zero unit, since nothing else stops the scan.
  size_t units = 0;
  char16_t c;
  while (std::memcpy(&c, p + units * 2, 2) && c != 0) ++units;
  return units;
}
}  // namespace

// Lists values row by row and by marker within a row. With two wanted rows and markers 0 and 2
// given at execution, the order is (0,0), (0,2), (1,0), (1,2). s->params must already hold at
// least markers entries.
bool collect_data_at_exec(stmt_handle* s, int markers) {
  s->dae.values.clear();
  const size_t rows = std::max<SQLULEN>(s->paramset_size, 1);
  for (size_t row = 0; row < rows; ++row) {
    if (!param_row_wanted(s, row)) continue;
    for (int i = 0; i < markers; ++i) {
      const row_address a = address_of(s, s->params[static_cast<size_t>(i)], row);
      if (a.length && data_at_exec_length(*a.length)) s->dae.values.push_back({row, i, false, false, {}});
    }
  }
  // One before the first value: the first SQLParamData steps to 0, and until then SQLPutData is
  // out of sequence.
  s->dae.current = -1;
  return !s->dae.values.empty();
}

}  // namespace hb::odbc

using namespace hb::odbc;

SQLRETURN SQL_API SQLParamData(SQLHSTMT h, SQLPOINTER* token) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!s->dae.active) return s->diag.add("HY010", 0, "Function sequence error");
  ++s->dae.current;
  if (static_cast<size_t>(s->dae.current) < s->dae.values.size()) {
    const auto& v = s->dae.values[static_cast<size_t>(s->dae.current)];
    const param_binding& b = s->params[static_cast<size_t>(v.param)];
    // The token is the value's address, as the caller bound it.
    if (token) *token = const_cast<char*>(address_of(s, b, v.row).value);
    return SQL_NEED_DATA;
  }
  // The flags change before the run, so it finds the values complete. They are cleared only
  // afterwards, whether it succeeded or not, because binding the parameters reads them from
  // s->dae.
  s->dae.active = false;
  s->dae.ready = true;
  const SQLRETURN r = execute_prepared(s);
  s->dae.clear();
  return r;
}

SQLRETURN SQL_API SQLPutData(SQLHSTMT h, SQLPOINTER data, SQLLEN len) {
  stmt_handle* s = stmt_of(h);
  if (!s) return SQL_INVALID_HANDLE;
  s->diag.clear();
  if (!s->dae.active || s->dae.current < 0 || static_cast<size_t>(s->dae.current) >= s->dae.values.size())
    return s->diag.add("HY010", 0, "Function sequence error");
  auto& v = s->dae.values[static_cast<size_t>(s->dae.current)];
  const param_binding& b = s->params[static_cast<size_t>(v.param)];
  const SQLSMALLINT c_type = b.c_type == SQL_C_DEFAULT ? default_c_type(b.sql_type) : b.c_type;
  if (len == SQL_NULL_DATA) {
    // NULL is a whole value: it can neither follow a piece nor be followed by one.
    if (v.given) return s->diag.add("HY011", 0, "Attribute cannot be set now");
    v.null = v.given = true;
    return SQL_SUCCESS;
  }
  if (v.null) return s->diag.add("HY011", 0, "Attribute cannot be set now");
  if (!data) return len == 0 ? SQL_SUCCESS : s->diag.add("HY009", 0, "Invalid use of null pointer");
  const char* p = static_cast<const char*>(data);
  // For a fixed-length type the size comes from the type, and len is not used.
  if (const size_t fixed = fixed_size(c_type)) {
    // A fixed-length value comes whole, in one piece.
    if (v.given) return s->diag.add("HY019", 0, "Non-character and non-binary data sent in pieces");
    v.bytes.assign(p, fixed);
  } else if (len == SQL_NTS) {
    if (c_type == SQL_C_WCHAR) {
      // The terminator is left out, so a wide "ab" adds 4 bytes.
      v.bytes.append(p, wide_units(p) * 2);
    } else {
      v.bytes.append(p, std::strlen(p));
    }
  } else if (len < 0) {
    return s->diag.add("HY090", 0, "Invalid string or buffer length");
  } else {
    v.bytes.append(p, static_cast<size_t>(len));
  }
  // Set even for an empty piece at a non-null address, so a NULL after it is refused.
  v.given = true;
  return SQL_SUCCESS;
}
