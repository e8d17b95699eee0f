// The running state: the global namespace, the frames of procedure calls,
// and the evaluator's shared steps. Used by the evaluator and the engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <hbscript/host_names.h>

#include "ast.h"
#include "parser.h"
#include "value_memory.h"

namespace hb::script {

struct global_cell {
  std::u16string name;
  known what = known::variable;
  value v;                                  // a variable's or constant's value
  std::shared_ptr<const procedure> proc;    // a procedure's current definition
};

struct runtime {
  // First, so that it outlives the values below that are charged to it.
  meter_ref meter;
  resolver* names = nullptr;
  // By the name in lower case; cells are never freed, so uses may keep them.
  std::unordered_map<std::u16string, std::unique_ptr<global_cell>> globals;
  // Grows whenever a global name is added or changes meaning, so that the
  // uses that looked a name up look it up again.
  uint64_t generation = 1;
  int depth = 0;
  uint64_t steps = 0;
  uint64_t step_limit = 0;
  // Set from any thread: the run stops at its next loop turn or call.
  std::atomic<bool> interrupted{false};
  uintptr_t stack_floor = 0;   // calls below this address run out of stack

  global_cell* find(const std::u16string& key) {
    auto it = globals.find(key);
    return it == globals.end() ? nullptr : it->second.get();
  }
  global_cell& add(const std::u16string& key, const std::u16string& name, known what);
  void count_step();
};

struct frame {
  runtime& rt;
  const procedure* proc = nullptr;    // null: a text's global code
  value** at = nullptr;               // the procedure's slots
  const source_text* source = nullptr;
};

// Running statements; a failing statement puts its place on the error.
flow run_block(const block& b, frame& f);

// Names (eval_names.cpp).
const binding& lookup(frame& f, const name_use& u);
// The variable a name stands for (created when it is an undeclared one);
// null for constants, procedures, built-ins and the embedding's names.
value* variable_of(frame& f, const name_use& u);
void read_name(frame& f, const name_use& u, value& out);
void assign_name(frame& f, const name_use& u, value&& v);

// Calls (eval_calls.cpp); `result` null when the caller discards it.
void call_name(frame& f, const name_use& u, const std::vector<expr_ptr>& args, value* result);
void call_procedure(frame& f, const procedure& p, const std::vector<expr_ptr>& args, value* result);

// Whether evaluating e only reads variables and constants (calls nothing
// that could change them).
bool reads_only(frame& f, const expr* e);

}  // namespace hb::script
