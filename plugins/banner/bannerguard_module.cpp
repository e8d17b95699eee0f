// The banner blocker module's entries: its start-up on load and get_harbelt_plugin.
#include <new>

#include <windows.h>

#include "ads_view.h"
#include "base/trace_log.h"
#include "plugin_fw/module/module_startup.h"

HB_EXPORT harbelt_plugin* get_harbelt_plugin() {
  auto* plugin = new (std::nothrow) ads_view;
  return plugin;
}

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    start_plugin_module(instance, "493");
  } else if (reason == DLL_PROCESS_DETACH) {
    // At the end of the process the exit handlers that follow still trace.
    trace_log::release_buffers(reserved == nullptr);
  }
  return TRUE;
}
