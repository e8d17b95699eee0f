// The evaluator's names: look-up in the namespace, reads and assignments.
#include "builtins.h"
#include "errors.h"
#include "runtime.h"

namespace hb::script {

// Finds what a name stands for and reads or assigns it. lookup resolves a use once and caches the
// binding in the use itself; the cache holds as long as its generation equals the runtime's, so
// code that changes the namespace must move the generation on, as add does. variable_of yields
// storage to write to, and assign_name turns to the embedding when there is none.
global_cell& runtime::add(const std::u16string& key, const std::u16string& name, known what) {
  auto cell = std::make_unique<global_cell>();
  cell->name = name;
  cell->what = what;
  global_cell& c = *cell;
  // Callers check first that the key is absent: replacing an entry would destroy a cell that
  // cached bindings still point to.
  globals[key] = std::move(cell);
  ++generation;
  return c;
}

void runtime::count_step() {
  if (interrupted.load(std::memory_order_relaxed)) raise(kStopped);
  // A limit of 3 lets three steps pass and stops at the fourth. A limit of 0 skips the count.
  if (step_limit && ++steps > step_limit) raise(kStopped);
}

// The script's globals first, then the built-ins, then the embedding.
const binding& lookup(frame& f, const name_use& u) {
  if (u.generation == f.rt.generation) return u.cache;
  binding b;
  if (global_cell* cell = f.rt.find(u.key)) {
    b.w = binding::what::cell;
    b.cell = cell;
  } else if (const builtin* fn = find_builtin(u.key)) {
    b.w = binding::what::builtin_function;
    b.fn = fn;
  } else if (const value* c = find_constant(u.key)) {
    b.w = binding::what::builtin_constant;
    b.constant = c;
  } else if (f.rt.names) {
    // The embedding gets the name as the script wrote it, not the lower-case key.
    if (auto host = f.rt.names->find(u.name)) {
      b.w = binding::what::host;
      b.host = std::move(host);
    }
  }
  u.cache = std::move(b);
  u.generation = f.rt.generation;
  return u.cache;
}

// Null means the name cannot be written to as a variable: a constant, a procedure, a built-in or
// an embedding's name.
value* variable_of(frame& f, const name_use& u) {
  if (u.local >= 0) return u.local_constant ? nullptr : f.at[u.local];
  const binding& b = lookup(f, u);
  if (b.w == binding::what::cell) return b.cell->what == known::variable ? &b.cell->v : nullptr;
  if (b.w != binding::what::none) return nullptr;
  if (u.fallback >= 0) return f.at[u.fallback];
  if (u.explicit_names) raise(kUndefinedVariable, u.name);
  // Writing to an unknown name creates a global, unless names must be declared. add also makes the
  // cached "none" binding stale.
  return &f.rt.add(u.key, u.name, known::variable).v;
}

void read_name(frame& f, const name_use& u, value& out) {
  if (u.local >= 0) {
    out = *f.at[u.local];
    return;
  }
  const binding& b = lookup(f, u);
  switch (b.w) {
    case binding::what::cell:
      if (b.cell->what == known::procedure) {
        static const std::vector<expr_ptr> none;
        // Keeps the procedure alive should a later text replace it during the call.
        std::shared_ptr<const procedure> keep = b.cell->proc;
        call_procedure(f, *keep, none, &out);
      } else {
        out = b.cell->v;
      }
      return;
    case binding::what::builtin_constant: out = *b.constant; return;
    case binding::what::builtin_function:
    case binding::what::host: {
      static const std::vector<expr_ptr> none;
      call_name(f, u, none, &out);
      return;
    }
    case binding::what::none:
      if (u.fallback >= 0) {
        out = *f.at[u.fallback];
        return;
      }
      if (u.explicit_names) raise(kUndefinedVariable, u.name);
      // Reading an unknown name gives Empty but creates no variable, unlike passing it to
      // variable_of.
      out = value();
      return;
  }
}

void assign_name(frame& f, const name_use& u, value&& v) {
  if (value* target = variable_of(f, u)) {
    *target = std::move(v);
    return;
  }
  const binding& b = lookup(f, u);
  if (u.local < 0 && b.w == binding::what::host) {
    std::shared_ptr<host_name> host = b.host;
    // A nonzero result is an error number and is raised with the name.
    if (int e = host->put(v)) raise(e, u.name);
    return;
  }
  raise(kIllegalAssignment, u.name);
}

}  // namespace hb::script
