// mode_from_switches: the launcher's switches as an engine run mode.
#include <cstring>

#include "interfaces/update_interface.h"
#include "update_launcher.h"

int mode_from_switches(const char* arguments) {
  const auto has = [arguments](const char* text) {
    return std::strstr(arguments, text) != nullptr;
  };
  if (has("/restore")) return update_mode_restore;
  if (has("/?") || has("/h")) return help_requested;
  if (has("/check")) return update_mode_check;
  if (has("/install")) return update_mode_install;
  if (has("/download")) return update_mode_download;
  if (has("/makeinfo")) return update_mode_makeinfo;
  return update_mode_interactive;
}
