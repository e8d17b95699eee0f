// A module carrying its own base library: binds the host at attach and
// writes trace lines to the default log.
#include "base/trace_log.h"

HB_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) trace_log::bind_host(false);
  return TRUE;
}

HB_EXPORT void module_trace(const char* text) { trace_log::write(nullptr, "%s", text); }
