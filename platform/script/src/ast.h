// The compiled form of a text: expression and statement trees, procedures
// and the text's declarations. Built by the parser, run by the evaluator.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <hbscript/host_names.h>
#include <hbscript/value.h>

#include "operators.h"

namespace hb::script {

struct frame;
struct global_cell;
struct builtin;

// The source of a text, kept for the line texts of error reports.
struct source_text {
  std::u16string text;
  std::vector<size_t> line_starts;
  int start_line = 0;
  std::u16string line(int line) const;
};

// What a name stands for at run time, as last looked up.
struct binding {
  enum class what : uint8_t { none, cell, builtin_function, builtin_constant, host } w = what::none;
  global_cell* cell = nullptr;
  const builtin* fn = nullptr;
  const value* constant = nullptr;
  std::shared_ptr<host_name> host;
};

// A use of a name. Locals of a procedure are slots fixed at compile time;
// every other name is looked up when first used and again whenever the
// namespace changed since.
struct name_use {
  std::u16string name;
  std::u16string key;
  int local = -1;          // the procedure's slot
  int fallback = -1;       // the slot an undeclared name lives in inside a procedure
  bool local_constant = false;
  bool explicit_names = false;
  bool is_call = false;     // a call: `f(...)`, `Call f`, a statement `f a`
  bool with_args = false;
  int line = 0;
  int column = 0;
  mutable binding cache;
  mutable uint64_t generation = 0;
};

struct expr {
  int line = 0;
  int column = 0;
  int depth = 1;
  virtual ~expr() = default;
  virtual void eval(frame& f, value& out) const = 0;
  // The caller's variable when the expression is a plain variable name
  // (passed by reference); null for every other expression.
  virtual value* variable(frame&) const { return nullptr; }
};
using expr_ptr = std::unique_ptr<expr>;

struct literal_expr final : expr {
  value v;
  void eval(frame& f, value& out) const override;
};

struct unary_expr final : expr {
  op o;
  expr_ptr a;
  void eval(frame& f, value& out) const override;
};

struct binary_expr final : expr {
  op o;
  expr_ptr a, b;
  void eval(frame& f, value& out) const override;
};

// Parentheses: what they hold is passed by value.
struct paren_expr final : expr {
  expr_ptr inner;
  void eval(frame& f, value& out) const override;
};

struct name_expr final : expr {
  name_use use;
  void eval(frame& f, value& out) const override;
  value* variable(frame& f) const override;
};

struct call_expr final : expr {
  name_use use;
  std::vector<expr_ptr> args;
  void eval(frame& f, value& out) const override;
};

enum class flow : uint8_t { next, exit_do, exit_for, exit_proc };

struct stmt {
  int line = 0;
  int column = 0;
  virtual ~stmt() = default;
  virtual flow exec(frame& f) const = 0;
};
using stmt_ptr = std::unique_ptr<stmt>;
using block = std::vector<stmt_ptr>;

struct assign_stmt final : stmt {
  name_use target;
  expr_ptr e;
  std::vector<const expr*> appended;  // `x = x & a & b`: a and b, appended in place
  flow exec(frame& f) const override;
  bool appends_only(frame& f) const;
};

struct call_stmt final : stmt {
  name_use use;
  std::vector<expr_ptr> args;
  flow exec(frame& f) const override;
};

struct if_stmt final : stmt {
  std::vector<std::pair<expr_ptr, block>> arms;
  block otherwise;
  flow exec(frame& f) const override;
};

struct select_stmt final : stmt {
  struct arm {
    std::vector<expr_ptr> values;
    block body;
  };
  expr_ptr subject;
  std::vector<arm> arms;
  bool has_else = false;
  block otherwise;
  flow exec(frame& f) const override;
};

struct for_stmt final : stmt {
  name_use counter;
  expr_ptr from, to, step;
  block body;
  flow exec(frame& f) const override;
};

struct do_stmt final : stmt {
  enum class test : uint8_t { none, pre_while, pre_until, post_while, post_until } t = test::none;
  bool is_while = false;   // While ... Wend: Exit Do leaves the Do around it
  expr_ptr cond;
  block body;
  flow exec(frame& f) const override;
};

struct exit_stmt final : stmt {
  flow f = flow::exit_do;
  flow exec(frame&) const override { return f; }
};

struct procedure {
  std::u16string name;
  std::u16string key;
  bool is_function = false;
  int line = 0;
  int column = 0;
  std::vector<bool> by_value;   // per parameter; parameter i lives in slot i + 1
  int slot_count = 1;           // slot 0: the function's result
  std::vector<std::pair<int, value>> constants;
  block body;
  std::shared_ptr<const source_text> source;
};

}  // namespace hb::script
