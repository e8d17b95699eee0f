// The crash-dump module's stand-in: it records being loaded and unloaded,
// and each hook_options call, in "dump.log" in the machine root.
#include <windows.h>

#include "call_log.h"

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    hb::host::log_call("dump.log", "load");
  else if (reason == DLL_PROCESS_DETACH)
    hb::host::log_call("dump.log", "unload");
  return TRUE;
}

HB_EXPORT void hook_options(int options) {
  hb::host::log_callf("dump.log", "hook_options %d", options);
}
