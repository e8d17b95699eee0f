// hb_log's module entry: what the module makes at load and frees at unload.
#include <commctrl.h>
#include <windows.h>

#include "base/module.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "caches/lookup_caches.h"
#include "caches/special_processes.h"
#include "module/log_module.h"

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    trace_log::bind_host(false);
    set_module_instance(instance);
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), 0x4FF};
    InitCommonControlsEx(&classes);
    load_module_resources(instance);
    // The texts now live in the module's image.
    module_resource_set().clear();
    load_special_process_icons(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    free_special_process_icons();
    clear_lookup_caches();
    free_hb_ctrls();
    trace_log::release_buffers(true);
  }
  return TRUE;
}
