// Access's Mod and + rewritten as the functions that compute them as Access
// does (hb_mod, hb_add; registered in sql_functions.cpp).
#include <algorithm>

#include "access_operators.h"

namespace hb::odbc {
namespace {

// Whether a token ends an operand, so that a - or + after it is binary.
bool ends_operand(const token& t) {
  switch (t.kind) {
    case token_kind::number:
    case token_kind::string:
    case token_kind::dquote:
    case token_kind::bracket:
    case token_kind::backtick:
    case token_kind::date:
    case token_kind::guid: return true;
    case token_kind::word: return !operand_boundary(t) && !is_word(t, "mod");
    case token_kind::punct: return t.text == ")" || is_marker(t);
    default: return false;
  }
}

// A + or - at i that joins two operands (not a sign).
bool binary_sign(const std::vector<token>& t, size_t from, size_t i) {
  if (t[i].kind != token_kind::punct || (t[i].text != "+" && t[i].text != "-")) return false;
  for (size_t k = i; k-- > from;)
    if (significant(t[k])) return ends_operand(t[k]);
  return false;
}

// One operand of a chain: its tokens, and the operator before it.
struct operand {
  std::string op;  // empty for the first
  std::vector<token> tokens;
};

// A number or date literal, with its sign: + between two of them adds as
// Access does.
bool number_literal(const std::vector<token>& tokens) {
  std::vector<const token*> sig;
  for (const token& t : tokens)
    if (significant(t)) sig.push_back(&t);
  if (!sig.empty() && (sig[0]->text == "-" || sig[0]->text == "+")) sig.erase(sig.begin());
  return sig.size() == 1 && (sig[0]->kind == token_kind::number || sig[0]->kind == token_kind::date);
}

// name(a, b) around two operands; the spaces after b follow the call, as
// they follow b in the chain.
std::vector<token> call(const char* name, std::vector<token> a, std::vector<token> b) {
  std::vector<token> after;
  auto trim_tokens = [](std::vector<token>& v, std::vector<token>* trailing) {
    while (!v.empty() && !significant(v.back())) {
      if (trailing) trailing->insert(trailing->begin(), v.back());
      v.pop_back();
    }
    v.erase(v.begin(), std::find_if(v.begin(), v.end(), significant));
  };
  trim_tokens(a, nullptr);
  trim_tokens(b, &after);
  std::vector<token> out{{token_kind::word, name}, {token_kind::punct, "("}};
  out.insert(out.end(), a.begin(), a.end());
  out.push_back({token_kind::punct, ","});
  out.push_back({token_kind::space, " "});
  out.insert(out.end(), b.begin(), b.end());
  out.push_back({token_kind::punct, ")"});
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

// Rewrites the chains of one precedence level: split tells the operator
// tokens of the level, stop the tokens of lower precedence that end a chain,
// fold joins the operands.
class level_rewriter {
 public:
  virtual ~level_rewriter() = default;
  std::vector<token> rewritten(const std::vector<token>& t, size_t from, size_t to) {
    std::vector<token> out;
    std::vector<operand> chain(1);
    bool any = false;
    for (size_t i = from; i < to; ++i) {
      if (t[i].text == "(") {
        const size_t close = closing_paren(t, i, to);
        chain.back().tokens.push_back(t[i]);
        const std::vector<token> inner = rewritten(t, i + 1, close);
        chain.back().tokens.insert(chain.back().tokens.end(), inner.begin(), inner.end());
        if (close < to) chain.back().tokens.push_back(t[close]);
        i = close;
      } else if (split(t, from, i)) {
        chain.push_back({t[i].kind == token_kind::word ? lower(t[i].text) : t[i].text, {}});
        any = true;
      } else if (stop(t, from, i)) {
        emit(chain, any, out);
        out.push_back(t[i]);
        chain.assign(1, operand{});
        any = false;
      } else {
        chain.back().tokens.push_back(t[i]);
      }
    }
    emit(chain, any, out);
    return out;
  }

 protected:
  virtual bool split(const std::vector<token>& t, size_t from, size_t i) const = 0;
  virtual bool stop(const std::vector<token>& t, size_t from, size_t i) const = 0;
  // The chain so far (acc) joined with the next operand.
  virtual std::vector<token> fold(std::vector<token> acc, const operand& next) const = 0;

 private:
  void emit(const std::vector<operand>& chain, bool any, std::vector<token>& out) const {
    if (!any) {
      out.insert(out.end(), chain[0].tokens.begin(), chain[0].tokens.end());
      return;
    }
    // Spaces before the chain and after it stay outside the calls.
    std::vector<token> acc = chain[0].tokens;
    const size_t lead = static_cast<size_t>(std::find_if(acc.begin(), acc.end(), significant) - acc.begin());
    out.insert(out.end(), acc.begin(), acc.begin() + static_cast<long>(lead));
    acc.erase(acc.begin(), acc.begin() + static_cast<long>(lead));
    std::vector<token> after;
    operand last = chain.back();
    while (!last.tokens.empty() && !significant(last.tokens.back())) {
      after.insert(after.begin(), last.tokens.back());
      last.tokens.pop_back();
    }
    for (size_t k = 1; k < chain.size(); ++k) acc = fold(std::move(acc), k + 1 == chain.size() ? last : chain[k]);
    out.insert(out.end(), acc.begin(), acc.end());
    out.insert(out.end(), after.begin(), after.end());
  }
};

class modulo_rewriter : public level_rewriter {
  bool split(const std::vector<token>& t, size_t, size_t i) const override { return is_word(t[i], "mod"); }
  bool stop(const std::vector<token>& t, size_t from, size_t i) const override {
    return operand_boundary(t[i]) || binary_sign(t, from, i) || t[i].text == "&";
  }
  std::vector<token> fold(std::vector<token> acc, const operand& next) const override {
    return call("hb_mod", std::move(acc), next.tokens);
  }
};

class addition_rewriter : public level_rewriter {
  bool split(const std::vector<token>& t, size_t from, size_t i) const override { return binary_sign(t, from, i); }
  bool stop(const std::vector<token>& t, size_t, size_t i) const override {
    return operand_boundary(t[i]) || t[i].text == "&";
  }
  std::vector<token> fold(std::vector<token> acc, const operand& next) const override {
    if (next.op == "+" && !(number_literal(acc) && number_literal(next.tokens)))
      return call("hb_add", std::move(acc), next.tokens);
    acc.push_back({token_kind::punct, next.op});
    acc.insert(acc.end(), next.tokens.begin(), next.tokens.end());
    return acc;
  }
};

bool has_word(const std::vector<token>& t, const char* w) {
  return std::any_of(t.begin(), t.end(), [&](const token& k) { return is_word(k, w); });
}

}  // namespace

void rewrite_modulo(std::vector<token>& t) {
  if (has_word(t, "mod")) t = modulo_rewriter().rewritten(t, 0, t.size());
}

void rewrite_addition(std::vector<token>& t) {
  if (std::any_of(t.begin(), t.end(), [](const token& k) { return k.text == "+"; }))
    t = addition_rewriter().rewritten(t, 0, t.size());
}

}  // namespace hb::odbc
