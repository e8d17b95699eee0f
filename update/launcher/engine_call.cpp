// One engine run: the library loaded afresh, its interface called in the
// crash guard, the library unloaded; and the host object it is handed.
#include <hb_platform_ext.h>

#include "interfaces/update_interface.h"
#include "loading_dlg.h"
#include "res/resource_ids.h"
#include "update_launcher.h"

void launcher_host::set_text(const char* text) {
  text_ = text ? text : "";
}

CString launcher_host::copy_text() {
  return other_;
}

namespace {

struct engine_call {
  update_launcher* launcher;
  int mode;
  const char* arguments;
};

}  // namespace

DWORD WINAPI engine_call_body(LPVOID argument) {
  auto* call = static_cast<engine_call*>(argument);
  return static_cast<DWORD>(call->launcher->load_and_run(call->mode, call->arguments));
}

int update_launcher::call_engine(int mode, const char* arguments) {
  engine_call call{this, mode, arguments};
  DWORD result = update_failed;
  // A crash inside the engine leaves through the guard: the reporter has
  // been started (once per process) and the run failed.
  if (!HbGuardedCall(engine_call_body, &call, crash_handoff, &result)) return update_failed;
  return static_cast<int>(result);
}

int update_launcher::load_and_run(int mode, const char* arguments) {
  show_splash(IDS_LOADING_UPDATE);
  // Each run maps the file now on disk: a replaced engine runs with fresh statics.
  HMODULE engine = LoadLibraryA(engine_path_.c_str());
  if (!engine) {
    AfxMessageBox(IDS_CANNOT_LOAD, MB_OK);
    hide_splash();
    return update_failed;
  }
  auto get_interface = reinterpret_cast<get_update_interface_fn>(
      reinterpret_cast<void*>(GetProcAddress(engine, get_update_interface_name)));
  IUpdate* update = get_interface ? get_interface() : nullptr;
  if (!update) {
    hide_splash();
    AfxMessageBox(IDS_NO_ENTRY_POINT, MB_OK);
    FreeLibrary(engine);
    return update_failed;
  }
  set_engine_build(update->get_build());
  update->set_host(&host_);
  hide_splash();
  const int result = update->run(mode, arguments);
  FreeLibrary(engine);
  return result;
}
