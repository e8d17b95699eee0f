// The active-content plug-in's settings file: codes 16 and 17.
#include "active_content.h"
#include "base/trace_log.h"
#include "settings_ini.h"

int active_content::load_ini() {
  trace_log::write(nullptr, "[active_content] load config %s", get_ini_path());
  if (skip_next_ini_load) {
    trace_log::write(nullptr, "[active_content] load disabled");
    skip_next_ini_load = false;
    return 0;
  }
  bool converted = false;
  load_settings_ini(settings, get_ini_path(), converted);
  if (converted && !get_config()) store_ini();
  return 1;
}

void active_content::reset_to_defaults() {
  {
    const auto held = settings.hold();
    settings.sites.reset();
    settings.web.reset_states_to_defaults();
    settings.mail.reset_states_to_defaults();
  }
  skip_next_ini_load = true;
}

int active_content::store_ini() {
  return store_settings_ini(settings, get_ini_path());
}
