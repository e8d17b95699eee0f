// qupdate's export for tools outside the engine: one script file run in a
// fresh script host.
#include <afxwin.h>

#include "update/script/script_file.h"

HB_EXPORT int call_script(const char* path) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return run_script_file(path);
}
