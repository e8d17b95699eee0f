// panebar.dll's entry point: the library's shared objects live from process
// attach to process detach; the library exports nothing else.
#include <windows.h>

#include "bar/library.h"
#include "base/module.h"

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  // The module object is a static of this library, destroyed at exit.
  static const bool module_ready = get_module() && get_module()->init(instance);
  (void)module_ready;
  if (reason == DLL_PROCESS_ATTACH)
    panebar_attach(instance);
  else if (reason == DLL_PROCESS_DETACH)
    panebar_detach();
  return TRUE;
}
