// The parser's expressions, by the operators' precedence from the lowest.
#include "builtins.h"
#include "errors.h"
#include "parser.h"

namespace hb::script {

namespace {

// Deepest expression tree the evaluator walks (long operator chains).
constexpr int kMaxDepth = 1000;

template <class T>
std::unique_ptr<T> at_token(const token& t) {
  auto e = std::make_unique<T>();
  e->line = t.line;
  e->column = t.column;
  return e;
}

}  // namespace

// The depth is read before the operands are moved. A long chain such as a + b + c + ... is built
// in a loop and does not pass through enter(), yet its tree grows one level on the left with each
// operator, so it needs this limit of its own.
expr_ptr parser::binary(op o, expr_ptr a, expr_ptr b, const token& at) {
  auto e = at_token<binary_expr>(at);
  e->depth = 1 + (a->depth > b->depth ? a->depth : b->depth);
  if (e->depth > kMaxDepth) refuse(at.line, at.column, u"expressions deeper than 1000 operators");
  e->o = o;
  e->a = std::move(a);
  e->b = std::move(b);
  return e;
}

// Each level parses its operands with the next tighter level and loops over its own operators, so
// operators of equal rank group from the left. Xor binds loosest.
expr_ptr parser::parse_expr() {
  expr_ptr e = parse_or();
  for (;;) {
    const token& t = cur();
    if (t.kind == tok::name && (t.key == u"eqv" || t.key == u"imp")) refuse(t.line, t.column, refused_name(t.key));
    if (!is_key(u"xor")) return e;
    ++at_;
    e = binary(op::xor_, std::move(e), parse_or(), t);
  }
}

expr_ptr parser::parse_or() {
  expr_ptr e = parse_and();
  while (is_key(u"or")) {
    const token& t = cur();
    ++at_;
    e = binary(op::or_, std::move(e), parse_and(), t);
  }
  return e;
}

expr_ptr parser::parse_and() {
  expr_ptr e = parse_not();
  while (is_key(u"and")) {
    const token& t = cur();
    ++at_;
    e = binary(op::and_, std::move(e), parse_not(), t);
  }
  return e;
}

// The operand reaches down to comparisons, so `Not a = b` means Not (a = b). `Not Not a` recurses,
// and enter() limits how far.
expr_ptr parser::parse_not() {
  if (!is_key(u"not")) return parse_compare();
  const token& t = cur();
  enter(t);
  ++at_;
  auto e = at_token<unary_expr>(t);
  e->o = op::not_;
  e->a = parse_not();
  e->depth = e->a->depth + 1;
  leave();
  return e;
}

// Comparisons chain from the left: `3 > 2 = b` compares the Boolean result of 3 > 2 with b. A
// symbol that is no comparison, such as a comma or closing parenthesis, ends the expression and is
// left for the caller.
expr_ptr parser::parse_compare() {
  expr_ptr e = parse_concat();
  for (;;) {
    const token& t = cur();
    if (t.kind == tok::name && t.key == u"is") refuse(t.line, t.column, u"Is");
    if (t.kind != tok::symbol) return e;
    op o;
    if (t.key == u"=") o = op::eq;
    else if (t.key == u"<>") o = op::ne;
    else if (t.key == u"<") o = op::lt;
    else if (t.key == u">") o = op::gt;
    else if (t.key == u"<=") o = op::le;
    else if (t.key == u">=") o = op::ge;
    else return e;
    ++at_;
    e = binary(o, std::move(e), parse_concat(), t);
  }
}

// Concatenation binds looser than plus, so `"a" & 1 + 2` joins "a" with 3.
expr_ptr parser::parse_concat() {
  expr_ptr e = parse_additive();
  while (is_symbol(u"&")) {
    const token& t = cur();
    ++at_;
    e = binary(op::concat, std::move(e), parse_additive(), t);
  }
  return e;
}

expr_ptr parser::parse_additive() {
  expr_ptr e = parse_mod();
  while (is_symbol(u"+") || is_symbol(u"-")) {
    const token& t = cur();
    ++at_;
    e = binary(t.key == u"+" ? op::add : op::sub, std::move(e), parse_mod(), t);
  }
  return e;
}

expr_ptr parser::parse_mod() {
  expr_ptr e = parse_idiv();
  while (is_key(u"mod")) {
    const token& t = cur();
    ++at_;
    e = binary(op::mod, std::move(e), parse_idiv(), t);
  }
  return e;
}

expr_ptr parser::parse_idiv() {
  expr_ptr e = parse_mul();
  while (is_symbol(u"\\")) {
    const token& t = cur();
    ++at_;
    e = binary(op::idiv, std::move(e), parse_mul(), t);
  }
  return e;
}

expr_ptr parser::parse_mul() {
  expr_ptr e = parse_unary();
  while (is_symbol(u"*") || is_symbol(u"/")) {
    const token& t = cur();
    ++at_;
    e = binary(t.key == u"*" ? op::mul : op::div, std::move(e), parse_unary(), t);
  }
  return e;
}

// Unary minus binds below ^ : -2 ^ 2 is -4.
expr_ptr parser::parse_unary() {
  // Lets Not stand as the operand of a tighter operator. It still takes in a whole comparison, so
  // `1 + Not a = b` is 1 + (Not (a = b)).
  if (is_key(u"not")) return parse_not();
  if (!is_symbol(u"-") && !is_symbol(u"+")) return parse_pow();
  const token& t = cur();
  enter(t);
  ++at_;
  auto e = at_token<unary_expr>(t);
  e->o = t.key == u"-" ? op::neg : op::plus;
  // Recurses to allow repeated signs such as `- -2`, each counted by enter().
  e->a = parse_unary();
  e->depth = e->a->depth + 1;
  leave();
  return e;
}

// Powers group from the left: `2 ^ 3 ^ 2` is 8 ^ 2, which is 64. A signed exponent goes through
// parse_unary and takes the powers after it too, so `2 ^ -3 ^ 2` is 2 ^ (-(3 ^ 2)).
expr_ptr parser::parse_pow() {
  expr_ptr e = parse_primary();
  while (is_symbol(u"^")) {
    const token& t = cur();
    ++at_;
    // The exponent may carry its own sign: 2 ^ -1.
    expr_ptr b = is_symbol(u"-") || is_symbol(u"+") ? parse_unary() : parse_primary();
    e = binary(op::pow, std::move(e), std::move(b), t);
  }
  return e;
}

expr_ptr parser::parse_primary() {
  const token& t = cur();
  if (t.kind == tok::number || t.kind == tok::string) {
    auto e = at_token<literal_expr>(t);
    // The lexer puts the value of a text in the same field as that of a number, so both are copied
    // alike.
    e->v = t.number;
    ++at_;
    return e;
  }
  if (t.kind == tok::symbol && t.key == u"(") {
    enter(t);
    ++at_;
    auto e = at_token<paren_expr>(t);
    e->inner = parse_expr();
    e->depth = e->inner->depth + 1;
    expect_symbol(u")", kExpectedCloseParen);
    leave();
    return e;
  }
  if (t.kind != tok::name) fail(kExpectedExpression);
  if (t.key == u"true" || t.key == u"false" || t.key == u"empty") {
    auto e = at_token<literal_expr>(t);
    // For Empty, v keeps the value it was constructed with.
    if (t.key != u"empty") e->v = value::boolean(t.key == u"true");
    ++at_;
    return e;
  }
  if (reserved(t.key)) fail(kExpectedExpression);
  return parse_name_expr();
}

expr_ptr parser::parse_name_expr() {
  const token& name = take_name(kExpectedExpression);
  if (is_symbol(u".")) refuse(cur().line, cur().column, u"object member");
  if (!is_symbol(u"(")) {
    auto e = at_token<name_expr>(name);
    use_name(e->use, name, false, false);
    return e;
  }
  enter(cur());
  auto e = at_token<call_expr>(name);
  e->args = parse_paren_args();
  // The call lies one level above its deepest argument, so nested calls count toward the limit
  // checked in binary().
  for (const expr_ptr& a : e->args) e->depth = a->depth + 1 > e->depth ? a->depth + 1 : e->depth;
  // An empty pair of parentheses is a call without arguments: `x()` passes false here, and so
  // escapes the array index refusal that `x(1)` meets when x is a variable. The node is on the
  // heap, so the address use_name keeps stays valid when e is returned.
  use_name(e->use, name, true, !e->args.empty());
  if (is_symbol(u".")) refuse(cur().line, cur().column, u"object member");
  leave();
  return e;
}

// The current token must be the opening parenthesis, which is skipped unchecked. After a comma an
// expression is required, so `f(1,)` fails in parse_primary.
std::vector<expr_ptr> parser::parse_paren_args() {
  ++at_;  // (
  std::vector<expr_ptr> args;
  if (is_symbol(u")")) {
    ++at_;
    return args;
  }
  for (;;) {
    args.push_back(parse_expr());
    if (is_symbol(u",")) {
      ++at_;
      continue;
    }
    expect_symbol(u")", kExpectedCloseParen);
    return args;
  }
}

// Reads at least one argument, so a caller must first rule out an empty list. It stops at the
// first token after an expression that is not a comma and leaves it for the caller to check.
std::vector<expr_ptr> parser::parse_plain_args() {
  std::vector<expr_ptr> args;
  for (;;) {
    args.push_back(parse_expr());
    if (!is_symbol(u",")) return args;
    ++at_;
  }
}

}  // namespace hb::script
