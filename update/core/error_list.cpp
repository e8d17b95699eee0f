// The error list under its lock, and the report forms that feed it.
#include "update/core/error_list.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "base/module.h"
#include "base/trace_log.h"
#include "update/settings/engine_settings.h"

namespace {

constexpr const char* kLogName = "qupdate.log";

// lock guards both other members. has_critical saves a search of the entries and stays set until
// clear_errors.
struct error_list {
  std::mutex lock;
  std::vector<error_entry> entries;
  bool has_critical = false;
};

error_list& list() {
  // Built on first use, so errors can be reported even while other globals are being initialized.
  static error_list instance;
  return instance;
}

void add_formatted(bool critical, const char* format, va_list args) {
  // 512 bytes of text; a critical one keeps them after its "!".
  char text[514];
  size_t start = 0;
  if (critical) text[start++] = '!';
  // The size includes the terminating zero: 511 characters fit in a plain entry and 512 after the
  // "!". Longer text is cut.
  vsnprintf(text + start, 512 + start, format, args);
  add_error(text, critical);
}

// A missing string leaves an empty format: the entry is still added.
void load_format(UINT id, char* format, int size) {
  format[0] = 0;
  ::module* owner = get_module();
  HINSTANCE instance = owner ? owner->resource_instance : nullptr;
  if (LoadStringA(instance, id, format, size) <= 0) format[0] = 0;
}

}  // namespace

// Stores text as given; the "!" comes from add_formatted, so report_critical("x") is logged as
// "!!! !x".
int add_error(const char* text, bool critical) {
  if (!text) text = "";
  error_list& errors = list();
  // Held through the logging too, which keeps the log in list order. Nothing called below may
  // report an error itself: the mutex is not recursive.
  std::lock_guard guard(errors.lock);
  errors.entries.push_back({text, critical});
  if (critical) errors.has_critical = true;
  // The text goes in as an argument, so percent signs in it are not taken as formatting.
  if (settings().write_log) trace_log::write(kLogName, critical ? "!!! %s" : "%s", text);
  std::string line(text);
  line += "\n";
  OutputDebugStringA(line.c_str());
  return 0;
}

void clear_errors() {
  error_list& errors = list();
  std::lock_guard guard(errors.lock);
  errors.entries.clear();
  errors.has_critical = false;
}

std::vector<error_entry> error_entries() {
  error_list& errors = list();
  std::lock_guard guard(errors.lock);
  // The copy is made before the lock is released, so callers can walk it while other threads add
  // entries.
  return errors.entries;
}

bool has_critical_error() {
  error_list& errors = list();
  std::lock_guard guard(errors.lock);
  return errors.has_critical;
}

void report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  add_formatted(false, format, args);
  va_end(args);
}

void report_critical(const char* format, ...) {
  va_list args;
  va_start(args, format);
  add_formatted(true, format, args);
  va_end(args);
}

// The arguments must match the placeholders of the resource string in every language; the compiler
// cannot check them as it does for report.
void report_id(UINT id, ...) {
  char format[256];
  load_format(id, format, sizeof format);
  va_list args;
  va_start(args, id);
  add_formatted(false, format, args);
  va_end(args);
}

void report_critical_id(UINT id, ...) {
  char format[256];
  load_format(id, format, sizeof format);
  va_list args;
  va_start(args, id);
  add_formatted(true, format, args);
  va_end(args);
}
