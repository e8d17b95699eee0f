// A second process for the event log's tests:
//   report <source> <n>   reports n events (ids 1..n) under the source
#include <cstdlib>
#include <string>

#include <windows.h>

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "report" && argc == 4) {
    HANDLE h = RegisterEventSourceA(nullptr, argv[2]);
    if (!h) return 2;
    for (long i = 1, n = std::atol(argv[3]); i <= n; ++i)
      if (!ReportEventA(h, EVENTLOG_INFORMATION_TYPE, 0, static_cast<DWORD>(i), nullptr, 0, 0, nullptr, nullptr))
        return 3;
    DeregisterEventSource(h);
    return 0;
  }
  return 100;
}
