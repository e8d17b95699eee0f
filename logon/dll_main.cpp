// logonhook's entry: the trace file's path and the log-off signal made at
// attach, the signal closed at detach.
#include <windows.h>

#include "base/trace_log.h"
#include "logon_state.h"

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    set_gina_log_path(instance);
    create_gina_event();
  } else if (reason == DLL_PROCESS_DETACH) {
    close_gina_event();
    trace_log::release_buffers(reserved == nullptr);
  }
  return TRUE;
}
