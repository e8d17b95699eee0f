// A second process for the crash guard and exit code tests:
//   entry <file>            the entry's pattern: a guarded fault whose
//                           filter writes "filtered" to file and asks for the
//                           handler; then ends with -1
//   continue-search <file>  a guarded fault whose filter writes to file and
//                           answers EXCEPTION_CONTINUE_SEARCH
//   other-thread <file>     a guarded function whose other thread faults;
//                           the filter would write to file
//   exit-process <code>     ExitProcess with an unsigned code
//   wait <event> <code>     waits for a named event, then ends with code
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <windows.h>
#include <hb_platform_ext.h>

#include "hb_helper_waits.h"

namespace {

const char* g_file = nullptr;

void write_mark(const char* text) {
  if (FILE* f = std::fopen(g_file, "w")) {
    std::fputs(text, f);
    std::fclose(f);
  }
}

DWORD WINAPI fault(LPVOID) {
  *static_cast<volatile int*>(nullptr) = 1;
  return 0;
}

DWORD WINAPI fault_on_other_thread(LPVOID) {
  std::thread t([] { fault(nullptr); });
  t.join();
  return 0;
}

LONG WINAPI handle(EXCEPTION_POINTERS*) {
  write_mark("filtered");
  return EXCEPTION_EXECUTE_HANDLER;
}

LONG WINAPI search_on(EXCEPTION_POINTERS*) {
  write_mark("searched");
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 100;
  std::string cmd = argv[1];
  g_file = argv[2];
  DWORD result = 0;
  if (cmd == "entry") return HbGuardedCall(fault, nullptr, handle, &result) ? 0 : -1;
  if (cmd == "continue-search") return HbGuardedCall(fault, nullptr, search_on, &result) ? 0 : 1;
  if (cmd == "other-thread") return HbGuardedCall(fault_on_other_thread, nullptr, handle, &result) ? 0 : 1;
  if (cmd == "exit-process") ExitProcess(static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)));
  if (cmd == "wait" && argc == 4) {
    HANDLE e = OpenEventA(SYNCHRONIZE, FALSE, argv[2]);
    if (!e || !hbtest::signalled_within(e)) return 2;
    return std::atoi(argv[3]);
  }
  return 100;
}
