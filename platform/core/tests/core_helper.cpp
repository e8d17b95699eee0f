// A second process for the cross-process tests, driven by its arguments:
//   hold-mutex <mutex> <ready-event>     take the mutex, say so, wait to be killed
//   set-event <event>                    open a named event and set it
//   set-events <event> <n>               open a named event and set it n times
//   echo <in-event> <out-event> <n>      n times: wait for in, set out
//   count <mutex> <section> <n> <ready>  n times under the mutex: ++counter
//   section <name> <expect> <reply>      check a named section's text, reply
//   hold-file <path> <share> <ready>     open a file with a share mode, wait
//   create-event <event> <ready>         create a named event, say so, wait
//   exists <name>                        exit 0 when a named event exists
//   hold-module <path> <ready> <free>    load a module, say so; on free unload
//                                        it, say so again, wait to be killed
//   exit <code>                          exit with a code
//   command-line <section>               copy GetCommandLineA into a section
//   use-root                             make a named object in the root, print the root
//   modules-end <a> <c> <how>            load modules a then c, end as how says:
//                                        return, exit, ExitProcess, free-c (free c,
//                                        then return), abort, signal, crash
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <windows.h>
#include <hb_testing.h>

#include "hb_helper_waits.h"

namespace {

// Until the test kills it; a test long gone leaves it to end by itself.
[[noreturn]] void wait_to_be_killed() {
  Sleep(hbtest::kWaitMs);
  std::exit(99);
}

int run(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string cmd = argv[1];
  if (cmd == "hold-mutex" && argc == 4) {
    HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, argv[2]);
    if (!m || WaitForSingleObject(m, hbtest::kWaitMs) != WAIT_OBJECT_0) return 2;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!ready || !SetEvent(ready)) return 3;
    wait_to_be_killed();
  }
  if (cmd == "set-event" && argc == 3) {
    HANDLE e = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    return e && SetEvent(e) ? 0 : 2;
  }
  if (cmd == "set-events" && argc == 4) {
    HANDLE e = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (!e) return 2;
    for (long i = 0, n = std::atol(argv[3]); i < n; ++i)
      if (!SetEvent(e)) return 3;
    return 0;
  }
  if (cmd == "echo" && argc == 5) {
    HANDLE in = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    HANDLE out = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!in || !out) return 2;
    for (long i = 0, n = std::atol(argv[4]); i < n; ++i) {
      if (WaitForSingleObject(in, hbtest::kWaitMs) != WAIT_OBJECT_0) return 3;
      SetEvent(out);
    }
    return 0;
  }
  if (cmd == "count" && argc == 6) {
    HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, argv[2]);
    HANDLE s = OpenFileMappingA(FILE_MAP_WRITE, FALSE, argv[3]);
    HANDLE ready = OpenEventA(SYNCHRONIZE, FALSE, argv[5]);
    if (!m || !s || !ready) return 2;
    auto* counter = static_cast<volatile long*>(MapViewOfFile(s, FILE_MAP_WRITE, 0, 0, 0));
    if (!counter) return 3;
    if (WaitForSingleObject(ready, hbtest::kWaitMs) != WAIT_OBJECT_0) return 5;
    for (long i = 0, n = std::atol(argv[4]); i < n; ++i) {
      if (WaitForSingleObject(m, hbtest::kWaitMs) != WAIT_OBJECT_0) return 4;
      long v = *counter;  // a torn update shows if the mutex fails
      SwitchToThread();
      *counter = v + 1;
      ReleaseMutex(m);
    }
    return 0;
  }
  if (cmd == "section" && argc == 5) {
    HANDLE s = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, argv[2]);
    if (!s) return 2;
    auto* text = static_cast<char*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    if (!text) return 3;
    if (std::strcmp(text, argv[3]) != 0) return 4;
    std::strcpy(text, argv[4]);
    UnmapViewOfFile(text);
    CloseHandle(s);
    return 0;
  }
  if (cmd == "hold-file" && argc == 5) {
    HANDLE f = CreateFileA(argv[2], GENERIC_READ | GENERIC_WRITE, static_cast<DWORD>(std::atol(argv[3])), nullptr,
                           OPEN_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 2;
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[4]);
    if (!ready || !SetEvent(ready)) return 3;
    wait_to_be_killed();
  }
  if (cmd == "create-event" && argc == 4) {
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, argv[2]);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!e || !ready || !SetEvent(ready)) return 2;
    wait_to_be_killed();
  }
  if (cmd == "hold-module" && argc == 5) {
    HMODULE m = LoadLibraryA(argv[2]);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
    HANDLE free = OpenEventA(SYNCHRONIZE, FALSE, argv[4]);
    if (!m || !ready || !free || !SetEvent(ready)) return 2;
    if (WaitForSingleObject(free, hbtest::kWaitMs) != WAIT_OBJECT_0 || !FreeLibrary(m) || !SetEvent(ready)) return 3;
    wait_to_be_killed();
  }
  if (cmd == "exists" && argc == 3) {
    HANDLE e = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    return e ? 0 : 1;
  }
  if (cmd == "exit" && argc == 3) return std::atoi(argv[2]);
  if (cmd == "use-root" && argc == 2) {
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, "core-helper-root");
    std::printf("root %s\n", HbRootPath());
    return e ? 0 : 2;
  }
  if (cmd == "command-line" && argc >= 3) {
    HANDLE s = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, argv[2]);
    auto* text = s ? static_cast<char*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    if (!text) return 2;
    std::strncpy(text, GetCommandLineA(), 511);
    UnmapViewOfFile(text);
    CloseHandle(s);
    return 0;
  }
  return 100;
}

// Ends with the two modules loaded (or c freed) in the way asked.
int end_with_modules(const char* a, const char* c, const std::string& how) {
  if (!LoadLibraryA(a)) return 2;
  HMODULE second = LoadLibraryA(c);
  if (!second) return 3;
  std::printf("loaded\n");
  std::fflush(stdout);
  if (how == "return") return 0;
  if (how == "exit") std::exit(0);
  if (how == "ExitProcess") ExitProcess(0);
  if (how == "free-c") {
    FreeLibrary(second);
    return 0;
  }
  if (how == "abort") std::abort();
  if (how == "signal") ::raise(SIGTERM);
  if (how == "crash") *static_cast<volatile int*>(nullptr) = 1;
  return 4;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "modules-end") return end_with_modules(argv[2], argv[3], argv[4]);
  ExitProcess(static_cast<UINT>(run(argc, argv)));
}
