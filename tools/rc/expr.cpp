#include "expr.h"

namespace hb::rc {

namespace {

int precedence(const Token& t) {
  if (t.kind != TokenKind::Punct) return 0;
  static const struct { const char* op; int prec; } table[] = {
      {"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4}, {"&", 5}, {"==", 6}, {"!=", 6},
      {"<", 7}, {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8},
      {"+", 9}, {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
  for (const auto& e : table)
    if (t.text == e.op) return e.prec;
  return 0;
}

class Parser {
 public:
  Parser(const TokenList& toks, size_t& pos, const Resolver& resolve)
      : toks_(toks), pos_(pos), resolve_(resolve) {}

  Number binary(int min_prec) {
    Number lhs = unary();
    for (;;) {
      const Token& op = peek();
      int prec = precedence(op);
      if (prec == 0 || prec < min_prec) return lhs;
      ++pos_;
      Number rhs = binary(prec + 1);
      lhs = apply(op, lhs, rhs);
    }
  }

 private:
  const Token& peek() const { return toks_[pos_]; }

  Number unary() {
    const Token& t = peek();
    if (t.punct("-") || t.punct("~") || t.punct("!") || t.punct("+")) {
      ++pos_;
      Number v = unary();
      if (t.text == "-") v.value = -v.value;
      else if (t.text == "~") v.value = ~v.value;
      else if (t.text == "!") v.value = !v.value;
      return v;
    }
    return primary();
  }

  Number primary() {
    const Token& t = peek();
    if (t.kind == TokenKind::Number) {
      ++pos_;
      return {t.value, t.is_long};
    }
    if (t.punct("(")) {
      ++pos_;
      Number v = binary(1);
      if (!peek().punct(")")) throw CompileError(peek().where, "')' expected");
      ++pos_;
      return v;
    }
    if (t.kind == TokenKind::Ident) {
      if (auto v = resolve_(t)) {
        ++pos_;
        return {*v, false};
      }
      throw CompileError(t.where, "undefined symbol '" + t.text + "'");
    }
    throw CompileError(t.where, t.kind == TokenKind::End ? "unexpected end of script"
                                                          : "number expected near '" + t.text + "'");
  }

  Number apply(const Token& op, Number a, Number b) {
    Number r{0, a.is_long || b.is_long};
    const std::string& o = op.text;
    int64_t x = a.value, y = b.value;
    if ((o == "/" || o == "%") && y == 0) throw CompileError(op.where, "division by zero");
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

  const TokenList& toks_;
  size_t& pos_;
  const Resolver& resolve_;
};

}  // namespace

Number parse_expression(const TokenList& toks, size_t& pos, const Resolver& resolve, int min_precedence) {
  Parser p(toks, pos, resolve);
  return p.binary(min_precedence);
}

bool starts_expression(const Token& t) {
  return t.kind == TokenKind::Number || t.kind == TokenKind::Ident || t.punct("(") || t.punct("-") ||
         t.punct("~") || t.punct("!") || t.punct("+");
}

}  // namespace hb::rc
