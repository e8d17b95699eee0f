// The parser's simple statements: declarations, assignments, calls, Exit.
#include "builtins.h"
#include "errors.h"
#include "parser.h"

namespace hb::script {

namespace {

// Turns the tokens at the cursor `at_` into simple statement nodes appended to a block, and sends
// block statements to their own parsers. Control runs from parse_statements to parse_statement, on
// to parse_simple for what is not a block or a procedure, and last to parse_name_statement for
// assignments and bare calls. Dim and Const add declarations and append no statement. Parsing an
// expression also records name uses in the current scope, so a step back of the cursor must drop
// the uses recorded since.
template <class T>
std::unique_ptr<T> at_token(const token& t) {
  auto s = std::make_unique<T>();
  s->line = t.line;
  s->column = t.column;
  return s;
}

}  // namespace

// The words that end a block; the block's statement decides which it takes.
bool parser::block_end() {
  if (cur().kind != tok::name) return false;
  const std::u16string& k = cur().key;
  return k == u"end" || k == u"next" || k == u"loop" || k == u"wend" || k == u"else" || k == u"elseif" ||
         k == u"case";
}

// Stops at the end of the text or at a block-ending word and leaves that word unread, so the
// caller can check that it is the one it takes.
void parser::parse_statements(block& out, bool top) {
  for (;;) {
    while (cur().kind == tok::line_end || cur().kind == tok::colon) ++at_;
    if (cur().kind == tok::end || block_end()) return;
    parse_statement(out, top);
    if (cur().kind != tok::end && cur().kind != tok::line_end && cur().kind != tok::colon)
      fail(kExpectedEndOfStatement);
  }
}

void parser::parse_statement(block& out, bool top) {
  const token& t = cur();
  if (t.kind != tok::name) fail(kExpectedStatement);
  const std::u16string& k = t.key;
  if (k == u"if") return parse_if(out);
  if (k == u"select") return parse_select(out);
  if (k == u"for") return parse_for(out);
  if (k == u"do") return parse_do(out);
  if (k == u"while") return parse_while(out);
  // `top` is not handed to the nested block parsers called above, so it has to be tested here,
  // before the procedure is parsed.
  if (k == u"sub" || k == u"function") {
    if (!top) fail(kSyntaxError);
    return parse_procedure();
  }
  if (k == u"option") fail(kSyntaxError);
  parse_simple(out);
}

// The statements a one-line If may hold, and every block's plain ones.
void parser::parse_simple(block& out) {
  const token& t = cur();
  if (t.kind != tok::name) fail(kExpectedStatement);
  const std::u16string& k = t.key;
  if (k == u"dim") return parse_dim();
  if (k == u"const") return parse_const();
  if (k == u"call") return parse_call_keyword(out);
  if (k == u"exit") return parse_exit(out);
  if (k == u"if") return parse_if(out);
  // A reserved word that refused_name knows is let through to take_name instead of getting the
  // general error here.
  if (reserved(k) && !refused_name(k)) fail(kExpectedStatement);
  parse_name_statement(out);
}

// An assignment or a call without `Call`.
void parser::parse_name_statement(block& out) {
  const token& name = take_name(kExpectedStatement);
  if (is_symbol(u".")) refuse(cur().line, cur().column, u"object member");
  if (is_symbol(u"=")) {
    ++at_;
    auto s = at_token<assign_stmt>(name);
    use_name(s->target, name, false, false);
    s->e = parse_expr();
    // `x = x & a & b` appends to x in place when a and b only read.
    std::vector<const expr*> tail;
    // `x & a & b` is the tree `(x & a) & b`, so the walk goes down the left side: it meets b, then
    // puts a before it, and ends at x with the tail {a, b}. For `x = a & x` it ends at a, and
    // nothing is marked. The tail holds plain pointers into the tree that `s->e` owns, so that
    // tree must stay as long as the tail is used.
    const expr* left = s->e.get();
    while (auto* cat = dynamic_cast<const binary_expr*>(left)) {
      if (cat->o != op::concat) break;
      tail.insert(tail.begin(), cat->b.get());
      left = cat->a.get();
    }
    auto* first = dynamic_cast<const name_expr*>(left);
    if (!tail.empty() && first && first->use.key == s->target.key) s->appended = std::move(tail);
    out.push_back(std::move(s));
    return;
  }
  auto s = at_token<call_stmt>(name);
  if (is_symbol(u"(")) {
    const token& open = cur();
    size_t open_at = at_;
    // Kept with the cursor so that a wrong first reading of the parentheses can be undone in full.
    size_t uses_before = scope_->uses.size();
    std::vector<expr_ptr> list = parse_paren_args();
    if (is_symbol(u"=")) refuse(open.line, open.column, u"array index");
    if (at_statement_end()) {
      // A statement call takes no parentheses around its arguments; around
      // one they make an expression passed by value.
      if (list.size() > 1) fail_at(kParenthesesInSubCall, open);
      if (list.size() == 1) {
        auto p = std::make_unique<paren_expr>();
        p->line = open.line;
        p->column = open.column;
        // The depth is read before the next line moves the argument away.
        p->depth = list[0]->depth + 1;
        p->inner = std::move(list[0]);
        s->args.push_back(std::move(p));
      }
    } else {
      // `f (a) + 1, b`: the parentheses only open the first argument.
      list.clear();
      // The second reading records the names in the parentheses again; without the cut, the `a` of
      // `f (a) + 1` would be listed twice.
      scope_->uses.resize(uses_before);
      at_ = open_at;
      s->args = parse_plain_args();
    }
  } else if (!at_statement_end()) {
    s->args = parse_plain_args();
  }
  // Recorded last because it needs to know whether the call has arguments.
  use_name(s->use, name, true, !s->args.empty());
  out.push_back(std::move(s));
}

// With `Call` the parentheses hold the whole argument list, so no second reading is needed and
// `Call f a` fails at the check for the statement's end.
void parser::parse_call_keyword(block& out) {
  ++at_;
  const token& name = take_name();
  if (is_symbol(u".")) refuse(cur().line, cur().column, u"object member");
  auto s = at_token<call_stmt>(name);
  if (is_symbol(u"(")) s->args = parse_paren_args();
  expect_statement_end();
  use_name(s->use, name, true, !s->args.empty());
  out.push_back(std::move(s));
}

void parser::parse_dim() {
  ++at_;
  for (;;) {
    const token& name = take_name();
    if (is_symbol(u"(")) refuse(cur().line, cur().column, u"array");
    declare_variable(name);
    if (!is_symbol(u",")) return;
    ++at_;
  }
}

// The literal of a Const: a number (with a sign), a string, True, False or
// Empty.
value parser::parse_literal() {
  bool negative = false;
  if (is_symbol(u"-") || is_symbol(u"+")) {
    negative = cur().key == u"-";
    ++at_;
    if (cur().kind != tok::number) fail(kExpectedLiteral);
  }
  const token& t = cur();
  value v;
  // A string token carries its value in `number` too.
  if (t.kind == tok::number || t.kind == tok::string) v = t.number;
  else if (t.kind == tok::name && t.key == u"true") v = value::boolean(true);
  else if (t.kind == tok::name && t.key == u"false") v = value::boolean(false);
  else if (t.kind == tok::name && t.key == u"empty") v = value();
  else if (t.kind == tok::name && refused_name(t.key)) refuse(t.line, t.column, refused_name(t.key));
  else fail(kExpectedLiteral);
  ++at_;
  // The operand is a copy because v also receives the result.
  if (negative) unary(op::neg, value(v), v);
  return v;
}

void parser::parse_const() {
  ++at_;
  for (;;) {
    const token& name = take_name();
    expect_symbol(u"=", kExpectedEquals);
    value v = parse_literal();
    // A procedure's constant goes to its local scope with its value; a global one is listed in the
    // program for the engine to add.
    if (scope_->proc) {
      declare_local(name, true, &v);
    } else {
      declare_global(name, known::constant);
      prog_->constants.push_back({declared_name{name.text, name.line, name.column}, std::move(v)});
    }
    if (!is_symbol(u",")) return;
    ++at_;
  }
}

// Each form is valid only inside what it leaves: `Exit Do` needs an open Do loop, and `Exit Sub`
// fails in a function. An invalid form is reported at the word Exit, not at the word after it.
void parser::parse_exit(block& out) {
  const token& t = cur();
  ++at_;
  auto s = at_token<exit_stmt>(t);
  const token& what = cur();
  procedure* p = scope_->proc;
  if (what.kind == tok::name && what.key == u"do" && scope_->do_loops > 0) s->f = flow::exit_do;
  else if (what.kind == tok::name && what.key == u"for" && scope_->for_loops > 0) s->f = flow::exit_for;
  else if (what.kind == tok::name && what.key == u"sub" && p && !p->is_function) s->f = flow::exit_proc;
  else if (what.kind == tok::name && what.key == u"function" && p && p->is_function) s->f = flow::exit_proc;
  else fail_at(kInvalidExit, t);
  ++at_;
  out.push_back(std::move(s));
}

}  // namespace hb::script
