// The expression parser: types carried through SQLite's grammar, and what
// a rewrite of currency is told.
#include "expression_parser.h"

#include "access_functions.h"

#include <algorithm>
#include <iterator>

namespace hb::odbc {
namespace {

// Works out the type of an SQL expression by recursive descent and, when an edit sink is attached,
// reports the rewrites that currency, dates and stored columns need during the same pass. Control
// runs from or_level down through comparison and arithmetic to operand, which starts again for
// groups, arguments and CASE parts. The methods share the cursor i_, which moves forward over the
// tokens, and the flag broken_, which stops the loops once the text cannot be followed. Types meet
// in unify, for alternative results, and in arithmetic, for operators; when no rule fits they give
// unknown instead of a guess.
int whole_rank(access_type t) {
  switch (t) {
    case access_type::bit: return 0;
    case access_type::byte: return 1;
    case access_type::smallint: return 2;
    case access_type::bigint: return 4;
    default: return 3;
  }
}

}  // namespace

// A counter and a bit count as whole numbers here; currency does not, so callers test for it
// separately.
bool whole(const xtype& x) {
  if (!known(x)) return false;
  switch (x.t) {
    case access_type::counter:
    case access_type::byte:
    case access_type::smallint:
    case access_type::integer:
    case access_type::bit:
    case access_type::bigint: return true;
    default: return false;
  }
}
bool real(const xtype& x) {
  return known(x) && (x.t == access_type::double_ || x.t == access_type::single_);
}
bool textual(const xtype& x) {
  return known(x) && (x.t == access_type::text || x.t == access_type::longchar);
}


// The type of iif's, a case's or coalesce's results taken together.
xtype unify(const xtype& a, const xtype& b) {
  // NULL gives way to the other side, which lets callers start a fold from null_type() without
  // affecting the result.
  if (a.s == xtype::state::null) return b;
  if (b.s == xtype::state::null) return a;
  if (!known(a) || !known(b)) return unknown();
  if (a.t == b.t) return a;
  // The wider type wins: byte with smallint gives smallint, integer with bigint gives bigint.
  // Counter and integer share rank 3, and on a tie the first is kept.
  if (whole(a) && whole(b)) return whole_rank(a.t) >= whole_rank(b.t) ? a : b;
  if ((whole(a) || real(a)) && (whole(b) || real(b))) return of(access_type::double_);
  if ((is(a, access_type::currency) && whole(b)) || (is(b, access_type::currency) && whole(a)))
    return of(access_type::currency);
  if ((is(a, access_type::currency) && real(b)) || (is(b, access_type::currency) && real(a)))
    return of(access_type::double_);
  // Reached when the numeric pairs are settled, so text beside a number, a date or currency makes
  // the whole result text. What is left, such as a date with a number, stays unknown.
  if (textual(a) || textual(b)) return of(access_type::text);
  return unknown();
}

// + - * on two operands. Whole numbers give a 64-bit whole number, which
// holds any sum or product of 32-bit ones.
xtype arithmetic(const std::string& op, const xtype& a, const xtype& b) {
  // NULL with a number is NULL: the type is the other operand's.
  if (a.s == xtype::state::null) return b;
  // Both NULL also ends above, returning b, which is NULL itself.
  if (b.s == xtype::state::null) return a;
  if (!known(a) || !known(b)) return unknown();
  const bool date_a = is(a, access_type::datetime), date_b = is(b, access_type::datetime);
  if (date_a || date_b) {
    // Two dates subtracted give a number of days, possibly with a fraction, not another date.
    if (op == "-" && date_a && date_b) return of(access_type::double_);
    // Adding a number to a date, or subtracting one, moves the date. A date times a number falls
    // to the next line and is a plain double; date plus date, or date with currency, matches
    // neither and is unknown.
    if (op != "*" && (whole(a) || real(a) || whole(b) || real(b))) return of(access_type::datetime);
    return (whole(a) || real(a) || whole(b) || real(b)) ? of(access_type::double_) : unknown();
  }
  const bool cur_a = is(a, access_type::currency), cur_b = is(b, access_type::currency);
  if (cur_a || cur_b) {
    // Currency stays exact with currency or a whole number, and this holds for * as well. A real
    // operand turns the result into a double, and text or another type leaves it unknown.
    if ((cur_a || whole(a)) && (cur_b || whole(b))) return of(access_type::currency);
    return (real(a) || real(b)) ? of(access_type::double_) : unknown();
  }
  // The largest 32-bit product, 2147483647 squared, is about 4.6e18 and fits below the 64-bit
  // limit of about 9.2e18.
  if (whole(a) && whole(b)) return of(access_type::bigint);
  if ((whole(a) || real(a)) && (whole(b) || real(b))) return of(access_type::double_);
  return unknown();
}

// The kind is tested first, so a quoted name such as "order" is not mistaken for the keyword.
bool word_in(const token& t, std::initializer_list<const char*> words) {
  return t.kind == token_kind::word &&
         std::any_of(words.begin(), words.end(), [&](const char* w) { return is_word(t, w); });
}

bool clause_word(const token& t) {
  return word_in(
      t, {"where", "group", "having", "order", "limit", "window", "union", "intersect", "except"});
}

// Collects the tables between from and to, each with its alias, or its own name when it has none.
// The flag expect is true where a table may start: at the beginning and after a comma or JOIN.
// With "a join b as x on a.id = x.id" it records a as a and b as x, and the ON condition is passed
// over because expect is false by then.
void read_from(const std::vector<token>& t, size_t from, size_t to, std::vector<from_table>& tables) {
  bool expect = true;
  int depth = 0;
  for (size_t i = from; i < to; ++i) {
    if (t[i].text == "(") {
      // A bracket in a table's place uses up that place, so the alias after a subquery is not
      // recorded as a table.
      if (depth == 0 && expect) expect = false;
      ++depth;
      continue;
    }
    if (t[i].text == ")") {
      --depth;
      continue;
    }
    if (depth != 0) continue;
    // Tested at depth 0 alone, so a WHERE inside a subquery does not end the list.
    if (clause_word(t[i])) return;
    if (t[i].text == "," || is_word(t[i], "join")) {
      expect = true;
      continue;
    }
    if (!expect || word_in(t[i], {"natural", "left", "right", "full", "inner", "outer", "cross"}))
      continue;
    from_table table{unquote(t[i]), unquote(t[i])};
    // For main.orders the last part is kept as both name and alias, and i moves onto it so that
    // the alias search starts behind it.
    if (i + 2 < to && t[i + 1].text == ".") table.name = table.alias = unquote(t[i += 2]);
    size_t a = i + 1;
    if (a < to && is_word(t[a], "as")) ++a;
    // A word that continues the join is no alias: in "a left join b", left must stay for the loop
    // to read.
    if (a < to && t[a].kind != token_kind::punct && !clause_word(t[a]) &&
        !word_in(t[a], {"on", "using", "join", "natural", "left", "right", "full", "inner", "outer",
                        "cross"}))
      table.alias = unquote(t[i = a]);
    tables.push_back(table);
    expect = false;
  }
}

// Expects i_ on the opening bracket and leaves it just past the matching one. With no match it
// stops at end_.
void parser::skip_group() {
  int depth = 0;
  for (; i_ < end_; ++i_) {
    if (t_[i_].text == "(")
      ++depth;
    else if (t_[i_].text == ")" && --depth == 0) {
      ++i_;
      return;
    }
  }
}

xtype parser::subquery() {
  const size_t open = i_;
  skip_group();
  // The span handed over leaves out both brackets, and the outer tables go along with it. Without
  // an edit sink, or when the group was not closed, the type is unknown.
  if (edits_ && i_ > open + 1 && t_[i_ - 1].text == ")") return edits_->subquery({open + 1, i_ - 1}, r_.tables);
  return unknown();
}

// The right operands are still parsed although their types are dropped, since parsing moves the
// cursor and reports the edits inside them. Without an OR the type of the lower level passes
// through unchanged.
xtype parser::or_level() {
  xtype x = and_level();
  while (!broken_ && take("or")) {
    and_level();
    x = of(access_type::integer);
  }
  return x;
}

xtype parser::and_level() {
  xtype x = not_level();
  while (!broken_ && take("and")) {
    not_level();
    x = of(access_type::integer);
  }
  return x;
}

xtype parser::not_level() {
  // The comma drops the inner type: NOT gives an integer whatever it is applied to.
  if (take("not")) return deep([&] { return not_level(); }), of(access_type::integer);
  return comparison();
}

// A column and a number or marker compared: in a statement of one table
// the number is written as the column keeps it, so the column is too.
void parser::compared(span a, span b) {
  // Another table in the statement rules this out, so nothing is reported there.
  if (!edits_ || !edits_->single_table()) return;
  auto lone_column = [&](span s) {
    const size_t n = s.end - s.begin;
    auto name = [&](size_t k) { return t_[k].kind != token_kind::string && t_[k].kind != token_kind::number &&
                                       t_[k].kind != token_kind::punct; };
    // Takes name or table.name and nothing longer, so an expression such as a + 1 is not treated
    // as a column.
    return (n == 1 && name(s.begin)) || (n == 3 && name(s.begin) && t_[s.begin + 1].text == "." && name(s.begin + 2));
  };
  auto value = [&](span s) {
    const size_t n = s.end - s.begin;
    // A negative number is two tokens, a minus and the digits, so "price = -5" counts as a column
    // against a value.
    return (n == 1 && (t_[s.begin].kind == token_kind::number || is_marker(t_[s.begin]))) ||
           (n == 2 && t_[s.begin].text == "-" && t_[s.begin + 1].kind == token_kind::number);
  };
  // Both orders are tried, because "5 < price" compares the same column as "price > 5".
  if (lone_column(a) && value(b)) edits_->keep_stored(a);
  if (lone_column(b) && value(a)) edits_->keep_stored(b);
}

xtype parser::bit_level() {
  xtype x = additive();
  while (!broken_ && (at("<<") || at(">>") || at("|"))) {
    ++i_;
    additive();
    x = unknown();
  }
  return x;
}

xtype parser::additive() {
  const size_t start = i_;
  xtype x = multiplicative();
  while (!broken_ && (at("+") || at("-"))) {
    // The left span always begins at start, so it grows with the chain: in a - b - c the second
    // minus has "a - b" as its left side.
    const span left{start, i_};
    const std::string op = t_[i_++].text;
    const size_t right = i_;
    const xtype y = multiplicative();
    x = arithmetic(op, x, y);
    // Just the minus is reported here; the dialect's addition arrives as a call to hb_add and is
    // renamed in call().
    if (edits_ && op == "-" && is(x, access_type::currency)) edits_->binary(left, {right, i_}, "hb_cursub");
  }
  return x;
}

xtype parser::multiplicative() {
  const size_t start = i_;
  xtype x = concatenation();
  while (!broken_ && (at("*") || at("/") || at("%"))) {
    const span left{start, i_};
    const std::string op = t_[i_++].text;
    const size_t right = i_;
    const xtype y = concatenation();
    if (op == "*") {
      x = arithmetic(op, x, y);
      if (edits_ && is(x, access_type::currency)) edits_->binary(left, {right, i_}, "hb_curmul");
    } else if (op == "/") {
      // Two known types divide to a double, currency included. With a NULL on one side unify gives
      // the other side's type, and with an unknown one it gives unknown.
      x = known(x) && known(y) ? of(access_type::double_) : unify(x, y);
    } else {
      x = (whole(x) || real(x)) && (whole(y) || real(y)) ? of(access_type::integer) : unknown();
    }
  }
  return x;
}

xtype parser::concatenation() {
  xtype x = unary();
  while (!broken_ && take("||")) {
    unary();
    x = of(access_type::text);
  }
  return x;
}

xtype parser::unary() {
  if (at("-") || at("+") || at("~")) {
    const bool bits = at("~");
    ++i_;
    const xtype x = deep([&] { return unary(); });
    if (bits) return unknown();
    // A sign widens small types: minus a byte or a bit is an integer, while a bigint, the one rank
    // above 3, stays a bigint. Types that are not whole, such as currency or double, keep their
    // type.
    return whole(x) ? of(whole_rank(x.t) > 3 ? access_type::bigint : access_type::integer) : x;
  }
  xtype x = operand();
  // take() consumes COLLATE, and the step after it passes the collation's name, which does not
  // affect the type.
  if (take("collate")) ++i_;
  return x;
}

// Reads one operand and then, in a loop, the comparisons that follow it, each giving an integer.
// Their operands are read with bit_level, below AND and OR, so those words are left for the levels
// above.
xtype parser::comparison() {
  const size_t start = i_;
  xtype x = bit_level();
  const span left{start, i_};
  for (;;) {
    if (broken_) return unknown();
    // NOT is consumed as a prefix only when one of these operators follows it; the postfix NOT
    // NULL is handled on its own below.
    const bool negated =
        at("not") && (at("like", 1) || at("glob", 1) || at("in", 1) || at("between", 1));
    if (at("not") && at("null", 1)) {
      i_ += 2;
      x = of(access_type::integer);
      continue;
    }
    if (negated) ++i_;
    if (take("isnull") || take("notnull")) {
      x = of(access_type::integer);
    } else if (take("is")) {
      // Covers IS, IS NOT and IS [NOT] DISTINCT FROM. NULL needs no case of its own, since
      // operand() reads it as a value.
      take("not");
      if (take("distinct")) take("from");
      bit_level();
      x = of(access_type::integer);
    } else if (take("between")) {
      const size_t low = i_;
      // The bound stops before AND because bit_level does not know that word; a full expression
      // would swallow "1 and 5" whole. Each bound is compared with the column separately.
      bit_level();
      compared(left, {low, i_});
      take("and");
      const size_t high = i_;
      bit_level();
      compared(left, {high, i_});
      x = of(access_type::integer);
    } else if (take("like") || take("glob") || take("regexp") || take("match")) {
      bit_level();
      if (take("escape")) bit_level();
      x = of(access_type::integer);
    } else if (take("in")) {
      if (at("(") && (at("select", 1) || at("with", 1) || at("values", 1))) {
        subquery();
      } else if (at("(") && edits_) {
        // The list's values are expressions of their own.
        ++i_;
        // An empty list, "in ()", closes at once and is accepted.
        if (!take(")")) {
          do expression();
          while (!broken_ && take(","));
          if (!take(")")) broken_ = true;
        }
      } else if (at("(")) {
        // Without edits there is nothing to report from the list and its type is integer anyway,
        // so it is skipped unread.
        skip_group();
      } else {
        // The right side is a single token here, such as a table name.
        ++i_;
      }
      x = of(access_type::integer);
    } else if (at("=") || at("==") || at("<>") || at("!=") || at("<") || at(">") || at("<=") ||
               at(">=")) {
      ++i_;
      const size_t right = i_;
      bit_level();
      compared(left, {right, i_});
      x = of(access_type::integer);
    } else {
      return x;
    }
  }
}

xtype parser::operand() {
  const token* p = peek();
  if (!p) return unknown();
  if (p->kind == token_kind::number) {
    ++i_;
    // Tested before the digit check, which would otherwise take the x for a sign of a real number
    // and give double.
    if (p->text.rfind("0x", 0) == 0 || p->text.rfind("0X", 0) == 0) return of(access_type::bigint);
    if (p->text.find_first_not_of("0123456789") != std::string::npos)
      return of(access_type::double_);
    // With ten digits on both sides, comparing as text orders like comparing as numbers:
    // 2147483647 is an integer and 2147483648 a bigint. Shorter numbers always fit.
    return of(p->text.size() < 10 || (p->text.size() == 10 && p->text <= "2147483647")
                  ? access_type::integer
                  : access_type::bigint);
  }
  if (p->kind == token_kind::string) {
    ++i_;
    return of(access_type::text);
  }
  if (p->text == "(") {
    if (at("select", 1) || at("with", 1) || at("values", 1)) {
      // Only a date is taken from it: the rules that read other kinds were
      // written for operands they type themselves.
      const xtype x = subquery();
      return is(x, access_type::datetime) ? x : unknown();
    }
    ++i_;
    const xtype x = expression();
    if (!take(")")) {
      broken_ = true;  // a row value or something we do not follow
      return unknown();
    }
    return x;
  }
  if (is_word(*p, "null")) {
    ++i_;
    return null_type();
  }
  if (is_word(*p, "case")) return ++i_, case_expression();
  if (is_word(*p, "cast") && at("(", 1)) return ++i_, cast_expression();
  if (is_word(*p, "exists") && at("(", 1)) {
    ++i_;
    subquery();
    return of(access_type::integer);
  }
  const bool name = p->kind == token_kind::word || p->kind == token_kind::dquote ||
                    p->kind == token_kind::bracket || p->kind == token_kind::backtick;
  // The token is passed even when it cannot be typed, so the callers' loops move on.
  if (!name) {
    ++i_;
    if (marker_type_ && is_marker(*p)) return of(*marker_type_);
    return unknown();  // a parameter or something we do not type
  }
  const size_t start = i_++;
  // An unquoted word before a bracket is a function. A quoted name goes on to the column lookup
  // instead. The start index goes along so that the call can be renamed in place.
  if (p->kind == token_kind::word && at("(")) return call(lower(p->text), start);
  xtype column;
  if (at(".") && peek(1)) {
    const token& name = t_[i_ + 1];
    i_ += 2;
    column = r_.column(unquote(*p), unquote(name));
  } else {
    column = r_.column("", unquote(*p));
  }
  // A column made before keeps ten-thousandths: it is read as its amount.
  if (edits_ && is(column, access_type::scaled_currency)) {
    edits_->scaled_column({start, i_});
    return of(access_type::currency);
  }
  return column;
}

xtype parser::case_expression() {
  // CASE [x] WHEN a THEN r ... [ELSE r] END: the results taken together.
  if (!at("when")) expression();
  // Starting from NULL makes the first result set the type, and a missing ELSE needs no step
  // because its NULL would not change it.
  xtype result = null_type();
  while (!broken_ && take("when")) {
    expression();
    if (!take("then")) return broken_ = true, unknown();
    result = unify(result, expression());
  }
  if (take("else")) result = unify(result, expression());
  if (!take("end")) return broken_ = true, unknown();
  return result;
}

xtype parser::cast_expression() {
  ++i_;  // (
  expression();
  if (!take("as")) return broken_ = true, unknown();
  std::string type;
  while (peek() && !at(")")) type += (type.empty() ? "" : " ") + t_[i_++].text;
  take(")");
  const std::string upper_type = [&] {
    std::string u = type;
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }();
  // The tests run in the order of SQLite's affinity rules, so a name holding both INT and CHAR
  // counts as a whole number.
  if (upper_type.find("INT") != std::string::npos) return of(access_type::bigint);
  if (upper_type.find("CHAR") != std::string::npos || upper_type.find("TEXT") != std::string::npos)
    return of(access_type::text);
  if (upper_type.find("REAL") != std::string::npos ||
      upper_type.find("DOUB") != std::string::npos || upper_type.find("FLOA") != std::string::npos)
    return of(access_type::double_);
  return unknown();
}

// Expects i_ on the opening bracket; the parameter at is the index of the function's name, which
// rename() needs. Arguments are parsed first, with their edits, and the name then decides the
// type.
xtype parser::call(const std::string& name, size_t at) {
  ++i_;  // (
  std::vector<xtype> args;
  std::vector<span> spans;
  take("distinct");
  // count(*) and the like end up with no arguments, so first below is unknown for them.
  if (take("*")) {
    take(")");
  } else if (!take(")")) {
    do {
      const size_t begin = i_;
      args.push_back(expression());
      spans.push_back({begin, i_});
    } while (!broken_ && take(","));
    if (!take(")")) return broken_ = true, unknown();
  }
  // A date read as a text shows as the dialect shows dates, not as its day number.
  if (edits_ && (name == "hb_cat" || name == "hb_cstr" || name == "hb_ucase" || name == "hb_lcase"))
    for (size_t k = 0; k < args.size(); ++k)
      if (is(args[k], access_type::datetime) && spans[k].begin < spans[k].end) edits_->wrap(spans[k], "hb_datetext");
  const xtype first = args.empty() ? unknown() : args[0];
  auto all = [&](size_t from) {
    xtype x = null_type();
    for (size_t k = from; k < args.size(); ++k) x = unify(x, args[k]);
    return x;
  };
  // A served function with a fixed type is settled here, ahead of the names below. Currency is let
  // through, because the rules further down also have to report renames.
  if (const access_function* f = served_function(name); f && f->result == function_result::fixed &&
                                                         !is_currency(f->type))
    return of(f->type);
  if (name == "instr" || name == "unicode") return of(access_type::integer);
  // a mod b, a + b and the divisor of a / b, as the dialect writes them.
  if (name == "hb_mod")
    return args.size() == 2 && (whole(args[0]) || real(args[0])) && (whole(args[1]) || real(args[1]))
               ? of(access_type::integer)
               : unknown();
  if (name == "hb_add") {
    if (args.size() != 2) return unknown();
    // Two texts are joined, so the sum is text. Text with a number goes to arithmetic(), which
    // gives unknown.
    if (textual(args[0]) && textual(args[1])) return of(access_type::text);
    const xtype sum = arithmetic("+", args[0], args[1]);
    if (edits_ && is(sum, access_type::currency)) edits_->rename(at, "hb_curadd");
    return sum;
  }
  if (name == "hb_divisor") return first;
  // Currency is summed, added and multiplied as exact amounts.
  if (name == "hb_cursum" || name == "hb_curavg" || name == "hb_curadd" || name == "hb_cursub" ||
      name == "hb_curmul" || name == "hb_amount")
    return of(access_type::currency);
  if (name == "sum") {
    if (whole(first)) return of(access_type::bigint);
    if (real(first) || is(first, access_type::datetime)) return of(access_type::double_);
    // The plain sum is replaced by the currency one when the argument is currency. A sum over NULL
    // keeps the NULL type, so unify can still take the other side's type.
    if (edits_ && is(first, access_type::currency)) edits_->rename(at, "hb_cursum");
    return is(first, access_type::currency) || first.s == xtype::state::null ? first : unknown();
  }
  if (name == "total") return of(access_type::double_);
  if (name == "avg") {
    if (edits_ && is(first, access_type::currency)) edits_->rename(at, "hb_curavg");
    if (is(first, access_type::currency)) return first;
    // An average of whole numbers may have a fraction, hence double; currency has returned above
    // with its type kept.
    return whole(first) || real(first) || is(first, access_type::datetime)
               ? of(access_type::double_)
               : unknown();
  }
  // With one argument these are aggregates and keep its type. With more they pick among values, so
  // the arguments' types are unified.
  if (name == "min" || name == "max") return args.size() == 1 ? first : all(0);
  if (name == "abs")
    return whole(first) || real(first) || is(first, access_type::currency) ? first : unknown();
  if (name == "hb_round")
    return whole(first) || is(first, access_type::currency) ? first : of(access_type::double_);
  if (name == "hb_int") return whole(first) ? first : of(access_type::double_);
  if (name == "hb_now" || name == "hb_date" || name == "hb_datevalue" || name == "hb_cdate" ||
      (name == "time" && args.empty()))
    return of(access_type::datetime);
  static const char* const texts[] = {"hb_cstr", "hb_cat", "hb_ucase",  "hb_lcase", "upper", "lower", "trim", "ltrim",
                                      "rtrim",   "substr", "substring", "replace", "hex",  "quote",
                                      "char",    "printf", "hb_format", "typeof"};
  if (std::any_of(std::begin(texts), std::end(texts), [&](const char* f) { return name == f; }))
    return of(access_type::text);
  // The condition, args[0], has no part in the result type.
  if (name == "iif") return args.size() == 3 ? unify(args[1], args[2]) : unknown();
  if (name == "coalesce" || name == "ifnull") return all(0);
  // The result is the first argument or NULL, so the second does not matter.
  if (name == "nullif") return first;
  if (name == "random") return of(access_type::bigint);
  return unknown();
}


}  // namespace hb::odbc
