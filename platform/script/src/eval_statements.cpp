// The evaluator's statements and blocks.
#include "convert.h"
#include "errors.h"
#include "runtime.h"

namespace hb::script {

// Runs statements and carries control between them. Each exec returns a flow: next goes on, while
// an exit value travels up through the blocks until the matching loop consumes it. Run-time errors
// travel as exceptions instead, and run_block gives them their place. Before each statement it
// also checks the interrupt flag.
flow run_block(const block& b, frame& f) {
  for (const stmt_ptr& s : b) {
    flow next;
    try {
      if (f.rt.interrupted.load(std::memory_order_relaxed)) raise(kStopped);
      next = s->exec(f);
    } catch (run_fault& e) {
      // The innermost statement marks the fault first; enclosing blocks leave it alone, so the
      // error shows the line that failed and not the loop or call around it.
      if (!e.placed) {
        e.placed = true;
        e.line = s->line;
        e.column = s->column;
        e.source = f.source;
      }
      throw;
    }
    if (next != flow::next) return next;
  }
  return flow::next;
}

bool assign_stmt::appends_only(frame& f) const {
  for (const expr* a : appended)
    if (!reads_only(f, a)) return false;
  return true;
}

flow assign_stmt::exec(frame& f) const {
  // Growing the string in place spares a copy of the whole text on each turn of a loop that builds
  // it piece by piece.
  if (!appended.empty() && appends_only(f)) {
    if (value* v = variable_of(f, target)) {
      // Every part first: a part that fails leaves the variable as it was.
      text tail;
      value part;
      for (const expr* a : appended) {
        a->eval(f, part);
        append_text(tail, part);
      }
      check_string_size((v->type == kind::string ? v->s.size() : 0) + tail.size());
      append_in_place(*v, value::string(std::move(tail)));
      return flow::next;
    }
  }
  value v;
  // The value is complete before the target is resolved, so a failing expression neither changes
  // nor creates the variable.
  e->eval(f, v);
  assign_name(f, target, std::move(v));
  return flow::next;
}

flow call_stmt::exec(frame& f) const {
  call_name(f, use, args, nullptr);
  return flow::next;
}

flow if_stmt::exec(frame& f) const {
  value c;
  for (const auto& [cond, body] : arms) {
    cond->eval(f, c);
    if (to_bool(c)) return run_block(body, f);
  }
  return run_block(otherwise, f);
}

flow select_stmt::exec(frame& f) const {
  value subject_value, v;
  subject->eval(f, subject_value);
  for (const arm& a : arms)
    for (const expr_ptr& e : a.values) {
      e->eval(f, v);
      // Values are tried in order and evaluated one at a time; those after the first match are not
      // evaluated.
      if (compare_values(subject_value, v) == 0) return run_block(a.body, f);
    }
  return run_block(otherwise, f);
}

// The bounds and the step are evaluated once, before the first turn.
flow for_stmt::exec(frame& f) const {
  value start, end, step_value = value::integer(1);
  from->eval(f, start);
  to->eval(f, end);
  if (step) step->eval(f, step_value);
  double last = to_double(end);
  double by = to_double(step_value);
  // A counter starting from a text or Empty becomes a Double, so the counter is numeric from the
  // first turn.
  if (start.type == kind::string || start.type == kind::empty) start = value::double_(to_double(start));
  if (step_value.type == kind::string) step_value = value::double_(by);
  value* c = variable_of(f, counter);
  if (!c) raise(kIllegalAssignment, counter.name);
  *c = std::move(start);
  value next;
  for (;;) {
    double now = to_double(*c);
    // The direction follows the sign of the step. For 1 To 3 ends when the counter is 4, and 4 is
    // what remains in it. A step of 0 counts as upward and does not end by itself while the
    // counter is within the bound.
    if (by >= 0 ? now > last : now < last) break;
    flow fl = run_block(body, f);
    if (fl == flow::exit_for) break;
    if (fl != flow::next) return fl;
    // Counted per turn, so a loop with an empty body can still be stopped.
    f.rt.count_step();
    // Adds to the counter as the body left it, so assignments to it inside the loop take effect.
    binary(op::add, *c, step_value, next);
    *c = std::move(next);
  }
  return flow::next;
}

flow do_stmt::exec(frame& f) const {
  value c;
  for (;;) {
    if (t == test::pre_while || t == test::pre_until) {
      cond->eval(f, c);
      // One comparison serves both forms: While leaves on false, Until leaves on true.
      if (to_bool(c) != (t == test::pre_while)) break;
    }
    flow fl = run_block(body, f);
    // A While loop does not consume exit_do but passes it up to an enclosing Do.
    if (fl == flow::exit_do && !is_while) break;
    if (fl != flow::next) return fl;
    if (t == test::post_while || t == test::post_until) {
      cond->eval(f, c);
      if (to_bool(c) != (t == test::post_while)) break;
    }
    f.rt.count_step();
  }
  return flow::next;
}

}  // namespace hb::script
