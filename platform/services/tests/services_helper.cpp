// A second process for the services' tests, driven by its arguments:
//   program <ready-event> <file> [args...]  a service's program: writes its
//                                         arguments to file, sets the event,
//                                         runs its loop until SIGTERM ends it
//   status <service>                      exits with the service's state
//                                         (0 when it cannot be queried)
#include <cstdio>
#include <string>

#include <windows.h>
#include <hb_testing.h>

#include "hb_helper_waits.h"

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "program" && argc >= 4) {
    HbQuitOnSignals();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue the signal's quit goes to
    if (FILE* f = std::fopen(argv[3], "w")) {
      for (int i = 4; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
      std::fclose(f);
    }
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
    if (!ready || !SetEvent(ready)) return 2;
    // A test long gone leaves it to end by itself.
    return hbtest::dispatch_until_quit() ? 0 : 3;
  }
  if (cmd == "status" && argc == 3) {
    SC_HANDLE scm = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE s = scm ? OpenServiceA(scm, argv[2], SERVICE_QUERY_STATUS) : nullptr;
    SERVICE_STATUS st{};
    int state = s && QueryServiceStatus(s, &st) ? static_cast<int>(st.dwCurrentState) : 0;
    if (s) CloseServiceHandle(s);
    if (scm) CloseServiceHandle(scm);
    return state;
  }
  return 100;
}
