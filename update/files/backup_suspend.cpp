// Closing a backup that the resumed run goes on with.
#include "update/files/backup_internal.h"
#include "update/files/config_backup.h"

bool backup_suspend() {
  backup_state& state = the_backup();
  if (!state.open) return true;
  state.open = false;
  if (state.file) {
    CloseHandle(state.file);
    state.file = nullptr;
  }
  return true;
}
