// A second process for the base library's tests; run from a copy in a test
// folder so that its log files land there.
//   trace <log|-> <text>        one trace line; prints the debugger output
//   pieces <text>               one trace line; prints each piece the
//                               debugger received between '[' and ']'
//   late                        two lines, the log folder made between
//   start <log|->               moves the log aside to its ".0" name
//   bind                        binds a host and rotates "assert.log"
//   bound <text>                binds without a host, then one trace line
//   profile <calls>             calls a profiled function, then exits
//   engine <engine> <module> <text>  loads a host library, then a module
//   hold <mutex> <ready> <go>   holds a mutex until go, then dies holding it
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <hb_platform_ext.h>
#include <hb_testing.h>

#include "base/profiler.h"
#include "base/trace_log.h"
#include "hb_helper_waits.h"

namespace {

const char* log_arg(const char* a) { return std::strcmp(a, "-") == 0 ? nullptr : a; }

template <class F>
F proc(HMODULE m, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(m, name)));
}

int profiled(int i) {
  PROFILE_SCOPE("helper_profiled");
  if (i == 0) return 0;  // an early return is counted as well
  return i * 2;
}

std::vector<std::string>& debugger_pieces() {
  static std::vector<std::string> pieces;
  return pieces;
}

}  // namespace

// Stands in front of the layer's debugger output in this program, so that
// each call is seen on its own, then passes the piece on.
void WINAPI OutputDebugStringA(LPCSTR text) {
  using output_fn = void (*)(LPCSTR);
  static auto next = reinterpret_cast<output_fn>(dlsym(RTLD_NEXT, "OutputDebugStringA"));
  if (text) debugger_pieces().push_back(text);
  if (next) next(text);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string cmd = argv[1];
  if (cmd == "trace" && argc == 4) {
    trace_log::write(log_arg(argv[2]), "%s", argv[3]);
    std::fputs(HbDebugOutput(), stdout);
    return 0;
  }
  if (cmd == "pieces" && argc == 3) {
    trace_log::write(nullptr, "%s", argv[2]);
    for (const std::string& piece : debugger_pieces()) std::printf("[%s]", piece.c_str());
    return 0;
  }
  if (cmd == "late") {
    // The log folder appears after the first line: the process keeps its
    // first answer.
    trace_log::write(nullptr, "before");
    char folder[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, folder, sizeof folder);
    std::strcpy(HbPathLastSeparator(folder) + 1, "log");
    CreateDirectoryA(folder, nullptr);
    trace_log::write(nullptr, "after");
    return 0;
  }
  if (cmd == "start" && argc == 3) {
    trace_log::start_file(log_arg(argv[2]));
    return 0;
  }
  if (cmd == "bind") return trace_log::bind_host(false) ? 0 : 1;
  if (cmd == "bound" && argc == 3) {
    if (!trace_log::bind_host(false) || trace_log::file_writer()) return 1;
    trace_log::write(nullptr, "%s", argv[2]);
    return 0;
  }
  if (cmd == "profile" && argc == 3) {
    int sum = 0;
    for (int i = 0; i < std::atoi(argv[2]); ++i) sum += profiled(i);
    return sum < 0;
  }
  if (cmd == "engine" && argc == 5) {
    HMODULE engine = LoadLibraryA(argv[2]);
    HMODULE traced = LoadLibraryA(argv[3]);
    if (!engine || !traced) return 4;
    proc<void (*)(const char*)>(traced, "module_trace")(argv[4]);
    proc<int (*)(const char*, int, const void*)>(engine, "throw_assert")("engine.cpp", 7, nullptr);
    return 0;
  }
  if (cmd == "hold" && argc == 5) {
    HANDLE mutex = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, argv[2]);
    HANDLE ready = OpenEventA(EVENT_ALL_ACCESS, FALSE, argv[3]);
    HANDLE go = OpenEventA(EVENT_ALL_ACCESS, FALSE, argv[4]);
    if (!mutex || !ready || !go) return 4;
    if (WaitForSingleObject(mutex, hbtest::kWaitMs) != WAIT_OBJECT_0) return 5;
    SetEvent(ready);
    if (!hbtest::signalled_within(go)) return 6;
    std::_Exit(0);  // dies holding the mutex
  }
  return 2;
}
