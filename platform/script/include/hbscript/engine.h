// The script engine: compiles texts of the VBScript language subset and runs
// them in one global namespace that grows with every text. Used by the
// command-line driver and by the Active Scripting wrapper around it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <hbscript/host_names.h>
#include <hbscript/script_error.h>
#include <hbscript/value.h>

namespace hb::script {

struct program;   // one compiled text
struct runtime;   // the namespace and the running state

class engine {
 public:
  // `names` answers the names the scripts do not define; it may be null and
  // must outlive the engine.
  explicit engine(resolver* names = nullptr);
  ~engine();
  engine(const engine&) = delete;
  engine& operator=(const engine&) = delete;

  // Compiles one text whose first line is numbered `start_line`. Null, with
  // the error, when the text does not compile; nothing of it is kept then.
  std::shared_ptr<const program> compile(std::u16string_view text, int start_line, script_error& error);
  // Adds the text's procedures, variables and constants to the namespace,
  // then runs its global code. False, with the error, when a run-time error
  // stopped it (what ran before the error stays done).
  bool run(const std::shared_ptr<const program>& text, script_error& error);
  // Both steps.
  bool execute(std::u16string_view text, int start_line, script_error& error);

  // Stops a run after this many loop turns and procedure calls, with the
  // error "stopped" (number 0); 0 for no limit. Lets the fuzz run texts
  // whose loops never end.
  void set_step_limit(uint64_t steps);

  // The most the strings of the namespace and of a run in progress may hold
  // together, in bytes (0 for no bound); a run that would pass it stops
  // with error 7. kDefaultMemoryLimit unless set.
  static constexpr size_t kDefaultMemoryLimit = size_t(256) << 20;
  void set_memory_limit(size_t bytes);
  size_t memory_limit() const;
  // What they hold now.
  size_t memory_in_use() const;

  // From any thread: on, the run in progress (and any run until it is off
  // again) stops at its next statement, loop turn or call, or as the
  // embedding's name that set it returns, with error 0 (Script stopped).
  void set_interrupt(bool on);

  // The embedding's names changed (a named item added after code ran): the
  // names the scripts resolved are looked up again.
  void names_changed();

 private:
  std::unique_ptr<runtime> rt_;
};

}  // namespace hb::script
