// The engine's entry points: compile a text, add it to the namespace, run it.
#include <hbscript/engine.h>

#include <pthread.h>

#include "errors.h"
#include "parser.h"
#include "runtime.h"
#include "text_util.h"

namespace hb::script {

namespace {

// Stack kept free below the deepest call: one call's statements and its
// deepest expression, and what the built-ins and the embedding need (a
// quarter of a smaller stack).
constexpr uintptr_t kStackReserve = 1024 * 1024;

// Gives the lowest stack address a script call may reach on the current thread; depth_guard
// compares its own frame address with it. When the thread's stack cannot be read the result is 0,
// no address lies below that, and the call count alone limits recursion.
uintptr_t stack_floor() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* base = nullptr;
  size_t size = 0;
  uintptr_t floor = 0;
  if (pthread_attr_getstack(&attr, &base, &size) == 0) {
    // An 8 MB stack keeps 1 MB free, a 512 KB stack a quarter of itself, 128 KB.
    uintptr_t reserve = size / 4 < kStackReserve ? size / 4 : kStackReserve;
    // The base is the stack's lowest address and the stack grows down towards it, so the reserve
    // is added to it.
    floor = reinterpret_cast<uintptr_t>(base) + reserve;
  }
  pthread_attr_destroy(&attr);
  return floor;
}

std::u16string described(int number, const std::u16string& name) {
  std::u16string text = error_text(number);
  if (!name.empty()) text += u": '" + name + u"'";
  return text;
}

// Cells stay where they are (uses keep them): a name that changed its kind
// since the text was compiled changes it in its cell.
void install(runtime& rt, const program& p) {
  // A name that already has a cell keeps its kind and value, so declaring a variable again in a
  // later text does not clear it.
  for (const declared_name& d : p.variables) {
    std::u16string key = lower(d.name);
    if (!rt.find(key)) rt.add(key, d.name, known::variable);
  }
  for (const auto& [d, v] : p.constants) {
    std::u16string key = lower(d.name);
    global_cell* c = rt.find(key);
    if (!c) c = &rt.add(key, d.name, known::constant);
    c->what = known::constant;
    c->v = v;
    // Moving the generation on makes the bindings cached in name uses stale, so they are looked up
    // again.
    ++rt.generation;
  }
  for (const auto& proc : p.procedures) {
    global_cell* c = rt.find(proc->key);
    if (!c) c = &rt.add(proc->key, proc->name, known::procedure);
    c->what = known::procedure;
    // A call under way holds its own reference to the old procedure, which lives on until that
    // call returns.
    c->proc = proc;
    ++rt.generation;
  }
}

}  // namespace

engine::engine(resolver* names) : rt_(std::make_unique<runtime>()) {
  rt_->names = names;
  rt_->meter->limit = kDefaultMemoryLimit;
}

// Defined here because deleting through the unique_ptr needs the complete runtime type.
engine::~engine() = default;

// Parses without changing the namespace; the parser only asks it what earlier texts made of a
// name. On failure the result is null and error is filled, on success error is left untouched.
std::shared_ptr<const program> engine::compile(std::u16string_view text, int start_line, script_error& error) {
  runtime& rt = *rt_;
  known_names names = [&rt](const std::u16string& key) {
    global_cell* c = rt.find(key);
    return c ? c->what : known::none;
  };
  try {
    return parse(text, start_line, names);
  } catch (const compile_fault& f) {
    error = script_error{};
    error.number = f.number;
    error.description = f.detail.empty() ? error_text(f.number) : f.detail;
    error.line = f.line;
    error.column = f.column;
    // A failed parse leaves no program to take the line from, so the source is built again from
    // the text.
    error.line_text = make_source(text, start_line)->line(f.line);
    return nullptr;
  }
}

// A null program returns false and leaves error as it was.
bool engine::run(const std::shared_ptr<const program>& text, script_error& error) {
  runtime& rt = *rt_;
  if (!text) return false;
  // All declarations go in before the first statement, so code can call a procedure that stands
  // further down, and they stay when the run fails.
  install(rt, *text);
  // A run begun while a script procedure is active goes on with that run's step count and stack
  // floor instead of getting a fresh allowance.
  if (rt.depth == 0) {
    rt.stack_floor = stack_floor();
    rt.steps = 0;
  }
  frame global{rt, nullptr, nullptr, text->source.get()};
  metered_scope metered(rt.meter.get());
  try {
    run_block(text->code, global);
    return true;
  } catch (const run_fault& f) {
    error = script_error{};
    error.runtime = true;
    error.number = f.number;
    error.description = f.host              ? f.host_description
                        : !f.detail.empty() ? f.detail
                                            : described(f.number, f.name);
    error.host_source = f.host_source;
    error.line = f.line;
    error.column = f.column;
    // The failing statement may belong to a procedure from an earlier text, so its own source is
    // preferred for the line.
    const source_text* src = f.source ? f.source : text->source.get();
    error.line_text = src->line(f.line);
    return false;
  }
}

bool engine::execute(std::u16string_view text, int start_line, script_error& error) {
  auto p = compile(text, start_line, error);
  return p && run(p, error);
}

// Zero turns the step count off; see count_step.
void engine::set_step_limit(uint64_t steps) { rt_->step_limit = steps; }

void engine::set_memory_limit(size_t bytes) {
  rt_->meter->limit = bytes;
}

size_t engine::memory_limit() const {
  return rt_->meter->limit;
}

size_t engine::memory_in_use() const {
  return rt_->meter->used;
}

// run does not reset the flag. While it is on, a further run stops at its first statement.
void engine::set_interrupt(bool on) {
  rt_->interrupted = on;
}

// To be called when the embedding's names change: bindings are cached, including the finding that
// a name is unknown.
void engine::names_changed() { ++rt_->generation; }

}  // namespace hb::script
