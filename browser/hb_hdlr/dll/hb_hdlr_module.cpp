// The browser plug-in manager module's entries: its start-up on load and get_harbelt_plugin.
#include <new>

#include <windows.h>

#include "base/trace_log.h"
#include "plugin_fw/module/module_startup.h"
#include "wb_plugin_manager.h"

HB_EXPORT harbelt_plugin* get_harbelt_plugin() {
  return new (std::nothrow) wb_plugin_manager;
}

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    start_plugin_module(instance, "25");
  } else if (reason == DLL_PROCESS_DETACH) {
    trace_log::release_buffers(reserved == nullptr);
  }
  return TRUE;
}
