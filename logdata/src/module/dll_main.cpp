// The engine module's entry: process-wide state made at load and freed at
// unload.
#include <memory>

#include <windows.h>
#include <commctrl.h>

#include "base/com_module.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "connection/database.h"
#include "connection/odbc_libs.h"
#include "dialogs/window_thread.h"
#include "interfaces/harbelt_ids.h"
#include "module/engine_files.h"
#include "module/engine_locks.h"
#include "module/engine_log.h"
#include "record_sets/query.h"

namespace {
std::unique_ptr<com_module> engine_com_module;
}  // namespace

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    trace_log::bind_host(false);
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), 0x4FF};
    InitCommonControlsEx(&classes);
    set_engine_instance(instance);
    get_executable_name();
    load_module_resources(instance);
    create_engine_locks();
    engine_com_module = std::make_unique<com_module>();
    engine_com_module->init(instance);
    engine_com_module->add_object(create_database_object, CLSID_harbelt_database, "Harbelt.Database");
    engine_com_module->add_object(create_query_object, CLSID_harbelt_query, "Harbelt.Query");
    rotate_log_file(data_log_name());
    rotate_log_file(cleaner_log_name());
  } else if (reason == DLL_PROCESS_DETACH) {
    // The engine's window on the dialogs' thread goes with the code it runs.
    release_window_thread();
    if (reserved == nullptr)
      odbc_libs::unload();
    else
      odbc_libs::free();
    if (engine_com_module) {
      engine_com_module->term();
      engine_com_module.reset();
    }
    // At the end of the process other threads may still lock and trace:
    // the locks and buffers go with the process.
    if (reserved == nullptr) delete_engine_locks();
    trace_log::release_buffers(reserved == nullptr);
  }
  return TRUE;
}
