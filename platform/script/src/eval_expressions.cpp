// The evaluator's expressions.
#include "errors.h"
#include "runtime.h"

namespace hb::script {

// Evaluates expression trees: each node evaluates its children into temporaries and hands them to
// the operator, name or call code, which writes the result to out. variable() gives a name's
// storage instead of its value, for ByRef arguments.
void literal_expr::eval(frame&, value& out) const { out = v; }

void unary_expr::eval(frame& f, value& out) const {
  value x;
  a->eval(f, x);
  unary(o, x, out);
}

// Both sides are evaluated, left first, whatever the left one gives, so a call on the right always
// runs unless the left fails.
void binary_expr::eval(frame& f, value& out) const {
  value x, y;
  a->eval(f, x);
  b->eval(f, y);
  binary(o, x, y, out);
}

void paren_expr::eval(frame& f, value& out) const { inner->eval(f, out); }

void name_expr::eval(frame& f, value& out) const { read_name(f, use, out); }

value* name_expr::variable(frame& f) const { return variable_of(f, use); }

void call_expr::eval(frame& f, value& out) const { call_name(f, use, args, &out); }

// Tells whether evaluating e runs no procedure, built-in function or embedding code. assign_stmt
// needs this before it appends in place, as such code could change the target meanwhile.
bool reads_only(frame& f, const expr* e) {
  if (dynamic_cast<const literal_expr*>(e)) return true;
  if (auto* n = dynamic_cast<const name_expr*>(e)) {
    if (n->use.local >= 0) return true;
    const binding& b = lookup(f, n->use);
    // An unknown name counts too: reading it gives a value or raises, but calls nothing.
    return b.w == binding::what::builtin_constant || b.w == binding::what::none ||
           (b.w == binding::what::cell && b.cell->what != known::procedure);
  }
  if (auto* u = dynamic_cast<const unary_expr*>(e)) return reads_only(f, u->a.get());
  if (auto* p = dynamic_cast<const paren_expr*>(e)) return reads_only(f, p->inner.get());
  if (auto* b = dynamic_cast<const binary_expr*>(e)) return reads_only(f, b->a.get()) && reads_only(f, b->b.get());
  return false;
}

}  // namespace hb::script
