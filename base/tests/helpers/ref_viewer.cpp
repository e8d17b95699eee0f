// A hosting program under the viewer's name: binds its own exports, loads
// a module that traces, then writes its assert report.
//   hb_viewer <module path> <text>...
#include <cstdio>

#include "base/trace_log.h"

HB_EXPORT int throw_assert(const char* source, int line, const void* frame);

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (!trace_log::bind_host(true)) return 3;
  HMODULE traced = LoadLibraryA(argv[1]);
  if (!traced) return 4;
  using trace_fn = void (*)(const char*);
  auto trace = reinterpret_cast<trace_fn>(reinterpret_cast<void (*)()>(GetProcAddress(traced, "module_trace")));
  if (!trace) return 5;
  for (int i = 2; i < argc; ++i) trace(argv[i]);
  trace_log::write("own.log", "viewer line");
  throw_assert("viewer.cpp", 42, nullptr);
  throw_assert("viewer.cpp", 43, nullptr);  // one report per process
  return 0;
}
