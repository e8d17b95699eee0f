// The parser's names: declarations, Name redefined, and what each use of a
// name is bound to once its procedure or text is complete.
#include "errors.h"
#include "parser.h"

namespace hb::script {

void parser::use_name(name_use& u, const token& t, bool is_call, bool with_args) {
  u.name = t.text;
  u.key = t.key;
  u.line = t.line;
  u.column = t.column;
  u.is_call = is_call;
  u.with_args = with_args;
  scope_->uses.push_back(&u);
}

// A name of the text's global code: once per text; again in a later text
// only as the same kind of variable or procedure.
void parser::declare_global(const token& t, known what) {
  auto [it, fresh] = text_globals_.emplace(t.key, what);
  if (!fresh) fail_at(kNameRedefined, t);
  known before = names_ ? names_(t.key) : known::none;
  if (before != known::none && (before != what || what == known::constant)) fail_at(kNameRedefined, t);
}

void parser::declare_local(const token& t, bool constant, const value* v) {
  procedure* p = scope_->proc;
  if (!constant && !v && p->key == t.key && !p->is_function) fail_at(kNameRedefined, t);
  auto [it, fresh] = scope_->locals.emplace(t.key, local{p->slot_count, constant});
  if (!fresh || p->key == t.key) fail_at(kNameRedefined, t);
  if (constant) p->constants.emplace_back(p->slot_count, *v);
  ++p->slot_count;
}

void parser::declare_variable(const token& t) {
  if (scope_->proc) {
    declare_local(t, false, nullptr);
    return;
  }
  declare_global(t, known::variable);
  prog_->variables.push_back(declared_name{t.text, t.line, t.column});
}

// A procedure's names: its parameters and Dims are slots; undeclared names
// are looked up when used, and without Option Explicit fall back to a slot
// of their own.
void parser::finish_scope(scope& s) {
  procedure* p = s.proc;
  for (name_use* u : s.uses) {
    u->explicit_names = explicit_;
    bool recursion = u->is_call && p->is_function && u->key == p->key;
    auto it = s.locals.find(u->key);
    if (!recursion && it != s.locals.end()) {
      u->local = it->second.slot;
      u->local_constant = it->second.constant;
      if (u->with_args) refuse(u->line, u->column, u"array index");
      continue;
    }
    if (explicit_) continue;
    auto [f, fresh] = s.fallbacks.emplace(u->key, p->slot_count);
    if (fresh) ++p->slot_count;
    u->fallback = f->second;
  }
}

void parser::finish_global() {
  for (name_use* u : global_.uses) {
    u->explicit_names = explicit_;
    if (!u->with_args) continue;
    auto it = text_globals_.find(u->key);
    known k = it != text_globals_.end() ? it->second : names_ ? names_(u->key) : known::none;
    if (k == known::variable || k == known::constant) refuse(u->line, u->column, u"array index");
  }
}

}  // namespace hb::script
