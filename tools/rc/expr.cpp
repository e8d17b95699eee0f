// Integer expressions of the script language, parsed and evaluated.
#include "expr.h"

namespace hb::rc {

namespace {

// Evaluates an expression while parsing it, by precedence climbing. parse_expression makes an
// expr_parser that advances the caller's pos; binary reads an operand through unary and primary,
// then folds in operators with apply while they bind tightly enough. Parentheses lead from primary
// back to binary. Errors are thrown as compile_error at the token concerned.
int precedence(const token& t) {
  if (t.kind != token_kind::Punct) return 0;
  static const struct { const char* op; int prec; } table[] = {
      {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6},
      {"<", 7}, {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8},
      {"+", 9}, {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
  for (const auto& e : table)
    if (t.text == e.op) return e.prec;
  // Zero means the token is no binary operator, which ends the expression in binary.
  return 0;
}

class expr_parser {
 public:
  expr_parser(const token_list& toks, size_t& pos, const resolver& resolve)
      : toks_(toks), pos_(pos), resolve_(resolve) {}

  parsed_number binary(int min_prec) {
    parsed_number lhs = unary();
    for (;;) {
      const token& op = peek();
      int prec = precedence(op);
      if (prec == 0 || prec < min_prec) return lhs;
      ++pos_;
      // Asking for prec + 1 makes operators group to the left: in 8 - 3 - 2 the right side stops
      // at the second minus, giving 5 and then 3. In 1 + 2 * 3 it takes the product first, giving
      // 7.
      parsed_number rhs = binary(prec + 1);
      lhs = apply(op, lhs, rhs);
    }
  }

 private:
  // There is no bounds check, so the list must end in a token that no rule consumes, such as End.
  const token& peek() const { return toks_[pos_]; }

  parsed_number unary() {
    const token& t = peek();
    // Each operator or parenthesis is a call deeper: bounded, as #include is.
    if (++depth_ > kMaxExpressionDepth) throw compile_error(t.where, "expression nested too deeply");
    // Lowers the depth on every way out, thrown errors included. A flat chain such as 1 + 1 + 1
    // therefore does not add up; only nesting does.
    struct leave {
      int& depth;
      ~leave() { --depth; }
    } left{depth_};
    if (t.punct("-") || t.punct("~") || t.punct("!") || t.punct("+")) {
      ++pos_;
      // Prefix operators apply from the inside out: -~1 is -(-2), which is 2. The L mark of the
      // operand is kept.
      parsed_number v = unary();
      if (t.text == "-") v.value = -v.value;
      else if (t.text == "~") v.value = ~v.value;
      else if (t.text == "!") v.value = !v.value;
      return v;
    }
    return primary();
  }

  parsed_number primary() {
    const token& t = peek();
    if (t.kind == token_kind::Number) {
      ++pos_;
      return {t.value, t.is_long};
    }
    if (t.punct("(")) {
      ++pos_;
      // Starts again at the lowest precedence, so a '|' inside parentheses is accepted even when
      // the caller stops before it outside.
      parsed_number v = binary(1);
      if (!peek().punct(")")) throw compile_error(peek().where, "')' expected");
      ++pos_;
      return v;
    }
    if (t.kind == token_kind::Ident) {
      if (auto v = resolve_(t)) {
        ++pos_;
        return {*v, false};
      }
      throw compile_error(t.where, "undefined symbol '" + t.text + "'");
    }
    throw compile_error(t.where, t.kind == token_kind::End
                                     ? "unexpected end of script"
                                     : "number expected near '" + t.text + "'");
  }

  parsed_number apply(const token& op, parsed_number a, parsed_number b) {
    // One long operand makes the result long, for comparisons too.
    parsed_number r{0, a.is_long || b.is_long};
    const std::string& o = op.text;
    int64_t x = a.value, y = b.value;
    if ((o == "/" || o == "%") && y == 0) throw compile_error(op.where, "division by zero");
    if (o == "||") r.value = x || y;
    else if (o == "&&") r.value = x && y;
    else if (o == "|") r.value = x | y;
    else if (o == "^") r.value = x ^ y;
    else if (o == "&") r.value = x & y;
    else if (o == "==") r.value = x == y;
    else if (o == "!=") r.value = x != y;
    else if (o == "<") r.value = x < y;
    else if (o == ">") r.value = x > y;
    else if (o == "<=") r.value = x <= y;
    else if (o == ">=") r.value = x >= y;
    else if (o == "<<") r.value = static_cast<int64_t>(static_cast<uint64_t>(x) << (y & 63));
    else if (o == ">>") r.value = x >> (y & 63);
    else if (o == "+") r.value = x + y;
    else if (o == "-") r.value = x - y;
    else if (o == "*") r.value = x * y;
    else if (o == "/") r.value = x / y;
    else r.value = x % y;
    return r;
  }

  const token_list& toks_;
  size_t& pos_;
  const resolver& resolve_;
  int depth_ = 0;
};

}  // namespace

parsed_number parse_expression(const token_list& toks, size_t& pos, const resolver& resolve,
                               int min_precedence) {
  expr_parser p(toks, pos, resolve);
  return p.binary(min_precedence);
}

bool starts_expression(const token& t) {
  // An identifier counts even if the resolver does not know it; that error comes from primary.
  return t.kind == token_kind::Number || t.kind == token_kind::Ident || t.punct("(") ||
         t.punct("-") || t.punct("~") || t.punct("!") || t.punct("+");
}

}  // namespace hb::rc
