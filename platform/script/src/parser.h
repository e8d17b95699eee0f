// The parser: tokens of one text into its compiled program. Raises a
// compile_fault at the first error. Used by the engine.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ast.h"
#include "lexer.h"
#include "program.h"

namespace hb::script {

// What a global name already means in the namespace the text joins.
enum class known : uint8_t { none, variable, constant, procedure };
using known_names = std::function<known(const std::u16string& key)>;

std::shared_ptr<source_text> make_source(std::u16string_view text, int start_line);
std::shared_ptr<program> parse(std::u16string_view text, int start_line, const known_names& namespace_names);

// The parser's state; its members live in parser_*.cpp by subject.
class parser {
 public:
  parser(std::vector<token> tokens, std::shared_ptr<const source_text> source, const known_names& names);
  std::shared_ptr<program> run();

 private:
  struct local {
    int slot;
    bool constant;
  };
  // The names of the procedure being parsed, or of the text's global code.
  struct scope {
    procedure* proc = nullptr;
    std::unordered_map<std::u16string, local> locals;
    std::unordered_map<std::u16string, int> fallbacks;
    std::vector<name_use*> uses;
    int do_loops = 0;
    int for_loops = 0;
  };

  std::vector<token> toks_;
  size_t at_ = 0;
  std::shared_ptr<const source_text> source_;
  const known_names& names_;
  std::shared_ptr<program> prog_;
  bool explicit_ = false;
  int single_line_if_ = 0;
  int nesting_ = 0;
  scope global_;
  scope* scope_ = &global_;
  std::unordered_map<std::u16string, known> text_globals_;

  // Tokens (parser.cpp).
  const token& cur();
  const token& peek(size_t ahead = 1);
  bool is_key(std::u16string_view key);
  bool is_symbol(std::u16string_view s);
  bool at_statement_end();
  void expect_key(std::u16string_view key, int number);
  void expect_symbol(std::u16string_view s, int number);
  void expect_statement_end(int number = 1025);
  [[noreturn]] void fail(int number);
  [[noreturn]] void fail_at(int number, const token& t);
  const token& take_name(int number = 1010);
  void enter(const token& t);
  void leave() { --nesting_; }
  static bool reserved(std::u16string_view key);

  // Statements (parser_statements.cpp).
  void parse_statements(block& out, bool top);
  void parse_statement(block& out, bool top);
  void parse_simple(block& out);
  void parse_name_statement(block& out);
  void parse_call_keyword(block& out);
  void parse_dim();
  void parse_const();
  void parse_exit(block& out);
  bool block_end();

  // Compound statements (parser_blocks.cpp).
  void parse_if(block& out);
  void parse_single_line_if(if_stmt& s);
  void parse_select(block& out);
  void parse_for(block& out);
  void parse_do(block& out);
  void parse_while(block& out);
  void parse_procedure();

  // Expressions (parser_expressions.cpp).
  expr_ptr parse_expr();
  expr_ptr parse_or();
  expr_ptr parse_and();
  expr_ptr parse_not();
  expr_ptr parse_compare();
  expr_ptr parse_concat();
  expr_ptr parse_additive();
  expr_ptr parse_mod();
  expr_ptr parse_idiv();
  expr_ptr parse_mul();
  expr_ptr parse_unary();
  expr_ptr parse_pow();
  expr_ptr parse_primary();
  expr_ptr parse_name_expr();
  std::vector<expr_ptr> parse_paren_args();
  std::vector<expr_ptr> parse_plain_args();
  expr_ptr binary(op o, expr_ptr a, expr_ptr b, const token& at);
  value parse_literal();

  // Names and scopes (parser_scope.cpp).
  void use_name(name_use& u, const token& t, bool is_call, bool with_args);
  void declare_global(const token& t, known what);
  void declare_local(const token& t, bool constant, const value* v);
  void declare_variable(const token& t);
  void finish_scope(scope& s);
  void finish_global();
};

}  // namespace hb::script
