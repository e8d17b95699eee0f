// harbelt /service: headless until stopped, tracing the log-off signal.
#include "service_mode.h"

#include <string>

#include <hb_testing.h>
#include <windows.h>

#include "call_log.h"

namespace {

constexpr char kLog[] = "harbelt.log";
constexpr char kGinaEvent[] = "hb_gina_event";
// Nothing wakes a waiter when an event is reset: while it is set the
// service looks again this often.
constexpr DWORD kResetLookMs = 20;

void trace(const std::string& line) {
  hb::host::log_call(kLog, "service " + line);
  if (HANDLE traced = OpenSemaphoreA(SEMAPHORE_MODIFY_STATE, FALSE, service_traced_semaphore)) {
    ReleaseSemaphore(traced, 1, nullptr);
    CloseHandle(traced);
  }
}

bool is_set(HANDLE event) {
  return WaitForSingleObject(event, 0) == WAIT_OBJECT_0;
}

const char* state_text(bool set) {
  return set ? "hb_gina_event set" : "hb_gina_event reset";
}

// Takes what came to the queue; false once the quit has come.
bool serve_messages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) return false;
    DispatchMessageA(&msg);
  }
  return true;
}

}  // namespace

int run_service() {
  HbQuitOnSignals();
  MSG msg;
  PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // a queue, which the stop's quit reaches
  // Made here when the logon handler has not made it yet: both hold one event.
  HANDLE gina = CreateEventA(nullptr, TRUE, FALSE, kGinaEvent);
  if (!gina) {
    trace("cannot open " + std::string(kGinaEvent));
    return 1;
  }
  bool set = is_set(gina);
  trace(std::string("started, ") + state_text(set));
  while (!HbQuitSignal()) {
    if (set)
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kResetLookMs, QS_ALLINPUT);
    else
      MsgWaitForMultipleObjects(1, &gina, FALSE, INFINITE, QS_ALLINPUT);
    if (!serve_messages()) break;
    if (is_set(gina) != set) {
      set = !set;
      trace(state_text(set));
    }
  }
  CloseHandle(gina);
  trace("stopped");
  return 0;
}
