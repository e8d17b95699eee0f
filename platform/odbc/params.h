// The layout of bound parameters, shared by the binding of their values
// (params.cpp) and the values given at execution (data_at_exec.cpp).
#pragma once

#include "driver.h"

namespace hb::odbc {

// The C type SQL_C_DEFAULT stands for with this SQL type.
SQLSMALLINT default_c_type(SQLSMALLINT sql_type);
// Bytes of a value of a fixed-length C type; 0 for texts and binaries.
size_t fixed_size(SQLSMALLINT c_type);
// Where a row's value lies, and its length as the indicator gives it. The
// length is read by value: a row-wise structure the application packs (as
// pyodbc's arrays of parameters are) may leave it unaligned.
struct row_address {
  const char* value = nullptr;
  std::optional<SQLLEN> length;
};
row_address address_of(const stmt_handle* s, const param_binding& p, size_t row);
// A value of the C type as an amount of currency in ten-thousandths;
// nullopt when it is no number or out of range.
std::optional<int64_t> currency_from_c(SQLSMALLINT c_type, const char* p, SQLLEN len);
// C types whose value is a number, or a text that may spell one.
bool numeric_c_type(SQLSMALLINT c_type);
// A value of such a C type as an INTEGER or a REAL (text up to its first
// NUL); nullopt for a text that spells no number.
std::optional<cell_value> number_from_c(SQLSMALLINT c_type, const char* p, SQLLEN len);
// A length that asks for the value at execution.
bool data_at_exec_length(SQLLEN len);

}  // namespace hb::odbc
