// A small parser of SQLite's expression grammar that carries types instead
// of building a tree: the typing of computed columns (expression_types.cpp)
// and the exact currency rewrite (currency_rewrite.cpp) share it. The
// rewrite hands it an edit_sink, told of what it rewrites as it parses.
#pragma once

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access_tokens.h"
#include "expression_types.h"
#include "values.h"

namespace hb::odbc {

// A type as the parser carries it: unknown, the NULL literal, or a type.
struct xtype {
  enum class state { unknown, null, known } s = state::unknown;
  access_type t = access_type::expression;
};

inline xtype unknown() { return {}; }
inline xtype null_type() { return {xtype::state::null, access_type::expression}; }
inline xtype of(access_type t) { return {xtype::state::known, t}; }
inline bool known(const xtype& x) { return x.s == xtype::state::known; }
inline bool is(const xtype& x, access_type t) { return known(x) && x.t == t; }
bool whole(const xtype& x);
bool real(const xtype& x);
bool textual(const xtype& x);
// The type of iif's, a case's or coalesce's results taken together.
xtype unify(const xtype& a, const xtype& b);
// + - * on two operands.
xtype arithmetic(const std::string& op, const xtype& a, const xtype& b);

bool word_in(const token& t, std::initializer_list<const char*> words);
// A word that starts a clause of a select (where, group, order, union, ...).
bool clause_word(const token& t);

// A table of a FROM clause, and the column types by name through them. A
// select in the FROM clause has its columns' types with it.
struct from_table {
  from_table() = default;
  from_table(std::string table, std::string as) : name(std::move(table)), alias(std::move(as)) {}
  std::string name, alias;
  std::vector<std::pair<std::string, xtype>> columns;
  bool derived = false;
};
// The tables the FROM clause starting at from names, up to to (t: the
// significant tokens).
void read_from(const std::vector<token>& t, size_t from, size_t to, std::vector<from_table>& tables);

struct resolver {
  const std::vector<from_table>& tables;
  const column_type_lookup& lookup;
  xtype column(const std::string& qualifier, const std::string& name) const {
    for (const auto& table : tables) {
      if (!qualifier.empty() && strcasecmp(qualifier.c_str(), table.alias.c_str()) != 0 &&
          strcasecmp(qualifier.c_str(), table.name.c_str()) != 0)
        continue;
      if (table.derived) {
        for (const auto& [column, type] : table.columns)
          if (strcasecmp(column.c_str(), name.c_str()) == 0) return type;
      } else if (auto t = lookup(table.name, name)) {
        return of(*t);
      }
      if (!qualifier.empty()) break;
    }
    return unknown();
  }
};

// Significant tokens [begin, end).
struct span {
  size_t begin = 0, end = 0;
};

// What the parser tells a rewrite of the expressions it reads.
class edit_sink {
 public:
  virtual ~edit_sink() = default;
  // A column of a table made before, which keeps currency in ten-thousandths.
  virtual void scaled_column(span column) = 0;
  // Such a column compared with a number or a marker, which the statement
  // writes in ten-thousandths beside it: it stays as it is stored.
  virtual void keep_stored(span column) = 0;
  // The name of the call at token at, spelled otherwise.
  virtual void rename(size_t at, const char* name) = 0;
  // The expression s given to the function name first.
  virtual void wrap(span s, const char* name) = 0;
  // a op b, computed by the function name(a, b) instead.
  virtual void binary(span a, span b, const char* name) = 0;
  // A select in parentheses, [begin, end) without them, which sees the
  // tables around it; the type of its one column, read as a value.
  virtual xtype subquery(span select, const std::vector<from_table>& around) = 0;
  // Whether the statement reads or writes one table, so that its numbers
  // beside a currency column of a table made before are written as that
  // column keeps them.
  virtual bool single_table() const = 0;
};

// Recursive descent over significant tokens [from, to), by SQLite's
// precedence: or, and, not, comparisons, bit operators, + -, * / %, ||,
// unary, operands.
class parser {
 public:
  parser(const std::vector<token>& t, const resolver& r, size_t from = 0, size_t to = SIZE_MAX,
         edit_sink* edits = nullptr)
      : t_(t), r_(r), i_(from), end_(std::min(to, t.size())), edits_(edits) {}
  xtype expression() {
    return deep([&] { return or_level(); });
  }
  // The token after the last one read.
  size_t position() const { return i_; }
  // Reads every marker as a value of type t (by default a marker is not typed).
  void type_markers_as(access_type t) { marker_type_ = t; }

 private:
  const token* peek(size_t ahead = 0) const { return i_ + ahead < end_ ? &t_[i_ + ahead] : nullptr; }
  bool at(const char* text, size_t ahead = 0) const {
    const token* p = peek(ahead);
    return p && p->kind != token_kind::string && (p->text == text || is_word(*p, text));
  }
  bool take(const char* text) {
    if (!at(text)) return false;
    ++i_;
    return true;
  }
  // Guards the recursion: a statement of nested parentheses stays typed unknown.
  template <typename F>
  xtype deep(F f) {
    if (++depth_ > 64 || broken_) {
      broken_ = true;
      --depth_;
      return unknown();
    }
    xtype x = f();
    --depth_;
    return x;
  }
  void skip_group();
  // A parenthesized select at "(": handed to the rewrite, then skipped; its
  // one column's type, as the rewrite reads it.
  xtype subquery();
  xtype or_level();
  xtype and_level();
  xtype not_level();
  xtype comparison();
  void compared(span a, span b);
  xtype bit_level();
  xtype additive();
  xtype multiplicative();
  xtype concatenation();
  xtype unary();
  xtype operand();
  xtype call(const std::string& name, size_t at);
  xtype case_expression();
  xtype cast_expression();

  const std::vector<token>& t_;
  const resolver& r_;
  size_t i_;
  size_t end_;
  edit_sink* edits_;
  int depth_ = 0;
  bool broken_ = false;
  std::optional<access_type> marker_type_;
};

}  // namespace hb::odbc
