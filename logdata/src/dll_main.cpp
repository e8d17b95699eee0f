// The engine module's entry: process-wide state made at load and freed at
// unload.
#include <windows.h>

#include "base/trace_log.h"
#include "engine_files.h"
#include "engine_locks.h"
#include "engine_log.h"
#include "odbc_libs.h"

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    trace_log::bind_host(false);
    set_engine_instance(instance);
    get_executable_name();
    create_engine_locks();
    rotate_log_file(data_log_name());
    rotate_log_file(cleaner_log_name());
  } else if (reason == DLL_PROCESS_DETACH) {
    odbc_libs::free();
    delete_engine_locks();
    trace_log::release_buffers(true);
  }
  return TRUE;
}
