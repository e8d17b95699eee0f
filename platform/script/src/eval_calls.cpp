// The evaluator's calls: the script's procedures (ByRef and ByVal, the
// recursion limit), the built-ins and the embedding's names.
#include <array>
#include <span>

#include "builtins.h"
#include "errors.h"
#include "runtime.h"

namespace hb::script {

namespace {

constexpr int kMaxCallDepth = 1000;

struct depth_guard {
  runtime& rt;
  explicit depth_guard(runtime& r) : rt(r) {
    if (rt.depth >= kMaxCallDepth) raise(kOutOfStack);
    // The frame's own address: a local's may lie elsewhere (a checked
    // build can keep locals whose address is taken off the thread's stack).
    if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < rt.stack_floor) raise(kOutOfStack);
    ++rt.depth;
  }
  ~depth_guard() { --rt.depth; }
};

void call_builtin(frame& f, const builtin& fn, const name_use& u, const std::vector<expr_ptr>& args,
                  value* result) {
  int n = int(args.size());
  if (n < fn.min_args || n > fn.max_args) raise(kWrongArguments, u.name);
  std::array<value, 6> values;
  for (int i = 0; i < n; ++i) args[size_t(i)]->eval(f, values[size_t(i)]);
  value out;
  fn.fn(values.data(), n, out);
  if (result) *result = std::move(out);
}

void call_host(frame& f, host_name& host, const name_use& u, const std::vector<expr_ptr>& args, value* result) {
  // Most calls have few arguments: they stay on the stack.
  constexpr size_t kInline = 4;
  const size_t n = args.size();
  std::array<value, kInline> inline_values;
  std::array<argument, kInline> inline_passed;
  std::vector<value> more_values;
  std::vector<argument> more_passed;
  if (n > kInline) {
    more_values.resize(n);
    more_passed.resize(n);
  }
  value* temporaries = n > kInline ? more_values.data() : inline_values.data();
  std::span<argument> passed(n > kInline ? more_passed.data() : inline_passed.data(), n);
  for (size_t i = 0; i < n; ++i) {
    if (value* v = args[i]->variable(f)) {
      passed[i] = argument{v, true};
    } else {
      args[i]->eval(f, temporaries[i]);
      passed[i] = argument{&temporaries[i], false};
    }
  }
  value out;
  if (int e = host.call(passed, result ? &out : nullptr)) raise(e, u.name);
  // The embedding may have stopped the script from inside the call: it
  // ends there, not one statement later.
  if (f.rt.interrupted.load(std::memory_order_relaxed)) raise(kStopped);
  if (result) *result = std::move(out);
}

}  // namespace

void call_procedure(frame& f, const procedure& p, const std::vector<expr_ptr>& args, value* result) {
  if (args.size() != p.by_value.size()) raise(kWrongArguments, p.name);
  f.rt.count_step();
  depth_guard guard(f.rt);
  std::vector<value> own(size_t(p.slot_count));
  std::vector<value*> at(size_t(p.slot_count));
  for (size_t i = 0; i < at.size(); ++i) at[i] = &own[i];
  for (size_t i = 0; i < args.size(); ++i) {
    size_t slot = i + 1;
    if (!p.by_value[i]) {
      if (value* v = args[i]->variable(f)) {
        at[slot] = v;
        continue;
      }
    }
    args[i]->eval(f, own[slot]);
  }
  for (const auto& [slot, v] : p.constants) own[size_t(slot)] = v;
  frame callee{f.rt, &p, at.data(), p.source.get()};
  run_block(p.body, callee);
  if (result) *result = std::move(*at[0]);
}

void call_name(frame& f, const name_use& u, const std::vector<expr_ptr>& args, value* result) {
  if (u.local >= 0) raise(kTypeMismatch, u.name);
  const binding& b = lookup(f, u);
  switch (b.w) {
    case binding::what::cell:
      if (b.cell->what != known::procedure) raise(kTypeMismatch, u.name);
      {
        // A later text may replace the procedure while this call runs.
        std::shared_ptr<const procedure> keep = b.cell->proc;
        call_procedure(f, *keep, args, result);
      }
      return;
    case binding::what::builtin_function: call_builtin(f, *b.fn, u, args, result); return;
    case binding::what::host: {
      std::shared_ptr<host_name> keep = b.host;
      call_host(f, *keep, u, args, result);
      return;
    }
    case binding::what::builtin_constant: raise(kTypeMismatch, u.name);
    case binding::what::none: raise(kNotDefined, u.name);
  }
}

}  // namespace hb::script
