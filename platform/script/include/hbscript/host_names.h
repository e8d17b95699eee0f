// The names an embedding answers for the script: the engine hands every name
// the script does not define to a resolver (the script host's named items,
// the command-line driver's Print). Used by the engine and its embedders.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <hbscript/value.h>

namespace hb::script {

// One argument of a call: a variable of the caller (by_ref: the callee may
// overwrite it) or a temporary holding an expression's value.
struct argument {
  value* v = nullptr;
  bool by_ref = false;
};

// A name answered by the embedding. Each operation returns 0 or the
// run-time error number the script stops with (13, 438, 450, ...).
class host_name {
 public:
  virtual ~host_name() = default;
  // A call with arguments, or the name read or called without any; `result`
  // is null when the caller discards it (a statement call).
  virtual int call(std::span<argument> args, value* result) = 0;
  // The name assigned to (a property put).
  virtual int put(const value& v) = 0;
};

class resolver {
 public:
  virtual ~resolver() = default;
  // `name` as the script spells it; the embedding compares without case.
  // Null when it does not know the name.
  virtual std::shared_ptr<host_name> find(std::u16string_view name) = 0;
};

// Stops the script from inside a host_name's operation with the embedding's
// own error: its number, source and text (an automation object's exception).
[[noreturn]] void raise_host_error(int number, std::u16string source, std::u16string description);

}  // namespace hb::script
