// The test module: its start-up translates its resources.
#include <windows.h>

#include "base/resources/module_resources.h"

extern "C" __attribute__((visibility("default"))) BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) load_module_resources(instance);
  return TRUE;
}
