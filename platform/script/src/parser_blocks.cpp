// The parser's compound statements: If, Select Case, the loops, procedures.
#include "errors.h"
#include "parser.h"

namespace hb::script {

namespace {

template <class T>
std::unique_ptr<T> at_token(const token& t) {
  auto s = std::make_unique<T>();
  s->line = t.line;
  s->column = t.column;
  return s;
}

bool line_or_text_end(const token& t) { return t.kind == tok::line_end || t.kind == tok::end; }

}  // namespace

// Anything but a line end or colon after Then makes this a one-line If, which has no End If.
// Otherwise the arms are read up to End If, and each arm holds its condition and its own block.
void parser::parse_if(block& out) {
  const token& t = cur();
  enter(t);
  ++at_;
  auto s = at_token<if_stmt>(t);
  expr_ptr cond = parse_expr();
  expect_key(u"then", kExpectedThen);
  if (!line_or_text_end(cur()) && cur().kind != tok::colon) {
    s->arms.emplace_back(std::move(cond), block{});
    parse_single_line_if(*s);
    out.push_back(std::move(s));
    leave();
    return;
  }
  // A block If cannot stand inside a one-line If, since its arms and End If run on past the line.
  if (single_line_if_ > 0) fail(kSyntaxError);
  s->arms.emplace_back(std::move(cond), block{});
  parse_statements(s->arms.back().second, false);
  for (;;) {
    if (is_key(u"elseif")) {
      ++at_;
      expr_ptr c = parse_expr();
      expect_key(u"then", kExpectedThen);
      expect_statement_end();
      s->arms.emplace_back(std::move(c), block{});
      parse_statements(s->arms.back().second, false);
    } else if (is_key(u"else")) {
      ++at_;
      parse_statements(s->otherwise, false);
      // Else must be the last arm, so a second Else or a later ElseIf is an error.
      if (is_key(u"else") || is_key(u"elseif")) fail(kExpectedEnd);
    } else {
      break;
    }
  }
  expect_key(u"end", kExpectedEnd);
  expect_key(u"if", kExpectedIf);
  out.push_back(std::move(s));
  leave();
}

// `If c Then a: b Else d: e` on one line.
void parser::parse_single_line_if(if_stmt& s) {
  // While this count is above zero, at_statement_end() accepts Else as the end of a statement.
  // Without it the test after parse_simple would reject `a Else b`.
  ++single_line_if_;
  // Points into s.arms, which must not grow while this loop runs.
  block* target = &s.arms.back().second;
  bool in_else = false;
  for (;;) {
    if (is_key(u"else")) {
      if (in_else) fail(kExpectedEndOfStatement);
      in_else = true;
      target = &s.otherwise;
      ++at_;
      continue;
    }
    if (cur().kind == tok::colon) {
      ++at_;
      continue;
    }
    // The line end is left in place for the caller to consume.
    if (line_or_text_end(cur())) break;
    parse_simple(*target);
    if (!at_statement_end()) fail(kExpectedEndOfStatement);
  }
  --single_line_if_;
}

void parser::parse_select(block& out) {
  const token& t = cur();
  enter(t);
  ++at_;
  auto s = at_token<select_stmt>(t);
  expect_key(u"case", kExpectedCase);
  s->subject = parse_expr();
  expect_statement_end();
  while (cur().kind == tok::line_end || cur().kind == tok::colon) ++at_;
  for (;;) {
    if (is_key(u"case")) {
      // Case Else must come last: once it has been read, any further Case is an error.
      if (s->has_else) fail(kExpectedEnd);
      ++at_;
      if (is_key(u"else")) {
        ++at_;
        s->has_else = true;
        parse_statements(s->otherwise, false);
        continue;
      }
      // One arm may list several values, as in `Case 1, 2, 3`, which share one body. The arm is
      // moved into the statement once its body is complete.
      select_stmt::arm arm;
      for (;;) {
        arm.values.push_back(parse_expr());
        if (!is_symbol(u",")) break;
        ++at_;
      }
      expect_statement_end();
      parse_statements(arm.body, false);
      s->arms.push_back(std::move(arm));
    } else if (is_key(u"end")) {
      ++at_;
      expect_key(u"select", kExpectedSelect);
      break;
    } else {
      fail(cur().kind == tok::end ? kExpectedEnd : kExpectedCase);
    }
  }
  out.push_back(std::move(s));
  leave();
}

void parser::parse_for(block& out) {
  const token& t = cur();
  enter(t);
  ++at_;
  auto s = at_token<for_stmt>(t);
  const token& name = take_name();
  // use_name stores the address of s->counter in the scope until the names are bound. The
  // statement lives on the heap, so moving s into out later keeps that address valid; a statement
  // held by value would leave it dangling.
  use_name(s->counter, name, false, false);
  expect_symbol(u"=", kExpectedEquals);
  s->from = parse_expr();
  expect_key(u"to", kExpectedTo);
  s->to = parse_expr();
  if (is_key(u"step")) {
    ++at_;
    s->step = parse_expr();
  }
  expect_statement_end();
  // The count is raised around the body alone and belongs to the current scope, so a procedure
  // starts again from zero.
  ++scope_->for_loops;
  parse_statements(s->body, false);
  --scope_->for_loops;
  expect_key(u"next", kExpectedNext);
  out.push_back(std::move(s));
  leave();
}

// The condition may follow Do or Loop, or be left out altogether. The test kind records both the
// place and the sense: `Do Until x` is pre_until and `Loop While x` is post_while.
void parser::parse_do(block& out) {
  const token& t = cur();
  enter(t);
  ++at_;
  auto s = at_token<do_stmt>(t);
  if (is_key(u"while") || is_key(u"until")) {
    s->t = cur().key == u"while" ? do_stmt::test::pre_while : do_stmt::test::pre_until;
    ++at_;
    s->cond = parse_expr();
  }
  expect_statement_end(kExpectedWhileUntilOrEnd);
  ++scope_->do_loops;
  parse_statements(s->body, false);
  --scope_->do_loops;
  expect_key(u"loop", kExpectedLoop);
  if (is_key(u"while") || is_key(u"until")) {
    // A loop may have one condition, so `Do While a` closed by `Loop Until b` fails here before
    // the first one is overwritten.
    if (s->cond) fail(kExpectedEndOfStatement);
    s->t = cur().key == u"while" ? do_stmt::test::post_while : do_stmt::test::post_until;
    ++at_;
    s->cond = parse_expr();
  }
  expect_statement_end(kExpectedWhileUntilOrEnd);
  out.push_back(std::move(s));
  leave();
}

// While shares do_stmt with `Do While` and is told apart by is_while. It does not raise do_loops,
// so its body does not count as being inside a Do loop.
void parser::parse_while(block& out) {
  const token& t = cur();
  enter(t);
  ++at_;
  auto s = at_token<do_stmt>(t);
  s->t = do_stmt::test::pre_while;
  s->is_while = true;
  s->cond = parse_expr();
  expect_statement_end();
  parse_statements(s->body, false);
  expect_key(u"wend", kExpectedWend);
  out.push_back(std::move(s));
  leave();
}

// The current token must be Function or Sub. The names used in the body are collected in a scope
// on this stack frame and bound by finish_scope once the body has been read, when all parameters
// and local declarations are known.
void parser::parse_procedure() {
  bool is_function = cur().key == u"function";
  ++at_;
  const token& name = take_name();
  auto proc = std::make_shared<procedure>();
  proc->name = name.text;
  proc->key = name.key;
  proc->is_function = is_function;
  proc->line = name.line;
  proc->column = name.column;
  proc->source = source_;
  declare_global(name, known::procedure);
  scope s;
  s.proc = proc.get();
  // The function's own name is a local in slot 0. finish_scope leaves calls out of this, so `f =
  // 1` inside f uses the slot while `f(1)` is a recursive call.
  if (is_function) s.locals.emplace(name.key, local{0, false});
  scope_ = &s;
  if (is_symbol(u"(")) {
    ++at_;
    while (!is_symbol(u")")) {
      bool by_value = false;
      if (is_key(u"byval") || is_key(u"byref")) {
        by_value = cur().key == u"byval";
        ++at_;
      }
      const token& param = take_name();
      if (is_symbol(u"(")) refuse(cur().line, cur().column, u"array");
      declare_local(param, false, nullptr);
      // Holds one entry for each parameter in order; without a keyword the entry is false, the
      // same as ByRef.
      proc->by_value.push_back(by_value);
      if (is_symbol(u",")) {
        ++at_;
        // A comma must be followed by another parameter, so `(a, )` is an error.
        if (is_symbol(u")")) fail(kExpectedIdentifier);
      } else if (!is_symbol(u")")) {
        fail(kExpectedCloseParen);
      }
    }
    ++at_;
  } else if (!at_statement_end()) {
    fail(kExpectedOpenParen);
  }
  expect_statement_end();
  parse_statements(proc->body, false);
  expect_key(u"end", kExpectedEnd);
  expect_key(is_function ? u"function" : u"sub", is_function ? kExpectedFunction : kExpectedSub);
  // Must run while s and proc are still in place: it reads both and may add slots to the
  // procedure. scope_ goes back to the global scope before s is destroyed.
  finish_scope(s);
  scope_ = &global_;
  prog_->procedures.push_back(std::move(proc));
}

}  // namespace hb::script
