// The settings dialogs' entry points until the sheet and the site dialog are built: both answer as cancelled ones.
#include "settings_dialogs.h"

bool run_properties(active_content&, HWND, int) {
  return false;
}

bool edit_site(HWND, host_config&, const host_config*) {
  return false;
}
