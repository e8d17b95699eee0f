// The built-in functions and constants the subset keeps, and the names of
// the language's built-ins and statements it refuses. Used by the parser
// (refusals) and the evaluator (calls and constants).
#pragma once

#include <string_view>

#include <hbscript/value.h>

namespace hb::script {

struct builtin {
  const char16_t* name;
  int min_args;
  int max_args;
  void (*fn)(const value* args, int count, value& out);
};

// By the name in lower case; null when the subset has none of that name.
const builtin* find_builtin(std::u16string_view key);
const value* find_constant(std::u16string_view key);
// The construct a refused name stands for ("Set", "Rnd", "For Each"), or
// null when the name is not refused.
const char16_t* refused_name(std::u16string_view key);

// The built-ins, by group.
void builtin_len(const value* a, int n, value& out);
void builtin_left(const value* a, int n, value& out);
void builtin_right(const value* a, int n, value& out);
void builtin_mid(const value* a, int n, value& out);
void builtin_instr(const value* a, int n, value& out);
void builtin_instrrev(const value* a, int n, value& out);
void builtin_lcase(const value* a, int n, value& out);
void builtin_ucase(const value* a, int n, value& out);
void builtin_trim(const value* a, int n, value& out);
void builtin_ltrim(const value* a, int n, value& out);
void builtin_rtrim(const value* a, int n, value& out);
void builtin_replace(const value* a, int n, value& out);
void builtin_strcomp(const value* a, int n, value& out);
void builtin_space(const value* a, int n, value& out);
void builtin_string(const value* a, int n, value& out);
void builtin_chr(const value* a, int n, value& out);
void builtin_asc(const value* a, int n, value& out);
void builtin_hex(const value* a, int n, value& out);
void builtin_cstr(const value* a, int n, value& out);
void builtin_cint(const value* a, int n, value& out);
void builtin_clng(const value* a, int n, value& out);
void builtin_cdbl(const value* a, int n, value& out);
void builtin_cbool(const value* a, int n, value& out);
void builtin_int(const value* a, int n, value& out);
void builtin_abs(const value* a, int n, value& out);
void builtin_isempty(const value* a, int n, value& out);
void builtin_isnumeric(const value* a, int n, value& out);
void builtin_vartype(const value* a, int n, value& out);
void builtin_typename(const value* a, int n, value& out);

}  // namespace hb::script
