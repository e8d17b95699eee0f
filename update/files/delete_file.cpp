// Deleting a file now, or at the next restart when it is in use.
#include <setupapi.h>

#include "update/core/error_list.h"
#include "update/files/file_task_queue.h"
#include "update/files/files_internal.h"
#include "update/settings/run_state.h"

bool file_task_queue::delete_file(const char* path) {
  const char* name = path ? path : "";
  report("[file_delete] delete %s", name);
  if (current_run().debug.disable_file_copy) {
    report("[file_delete] disabled by debug (%s)", name);
    return true;
  }
  if (DeleteFileA(name)) {
    report("[file_delete] ok");
    return true;
  }
  const DWORD error = GetLastError();
  if (is_in_use_error(error) && open_system_queue()) {
    SetupQueueDeleteA(system_queue_, name, nullptr);
    report("[file_delete] delay delete %s", name);
    return true;
  }
  report("[file_delete_error] unsupported code %08X/%s", static_cast<unsigned>(error),
         system_message(error).c_str());
  return false;
}
