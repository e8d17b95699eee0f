// The banner blocker's commands: its overrides of the host's codes, start and stop, rules, settings
// file and menu.
#include <cstring>

#include "ads_rules.h"
#include "ads_sheet.h"
#include "ads_view.h"
#include "bannerguard_ids.h"
#include "base/profiler.h"
#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_ids.h"

int ads_view::command(const GUID& command_set, int code, void* data, int kind) {
  if (command_set == engine_plugin_id) {
    // The engine is about to close its logs: the writer lets its table go.
    if (code == engine_notify::logs_closed) hb_log_impl::close();
    return 0;
  }
  // The handle is copied out byte by byte, which asks no alignment of data. Without data the
  // parent stays 0 and the sheet has no owner.
  if (command_set == plugin_command_set && code == plugin_command::open_properties) {
    int parent = 0;
    if (data) std::memcpy(&parent, data, sizeof parent);
    open_properties(parent);
    return 1;
  }
  return harbelt_std_plugin_impl::command(command_set, code, data, kind);
}

bool ads_view::on_start() {
  PROFILE_SCOPE("[write_ini]ads_view");
  harbelt_std_plugin_impl::on_start();
  // The answer is that of the registration; the base class's own result is not used.
  return register_in_viewer();
}

bool ads_view::on_stop() {
  // The log is closed before the base class stops the plug-in.
  hb_log_impl::close();
  return harbelt_std_plugin_impl::on_stop();
}

int ads_view::apply_rules() {
  return apply_ads_rules(settings, get_engine_service());
}

int ads_view::clear_rules() {
  return clear_ads_rules(get_engine_service());
}

int ads_view::open_properties(int parent) {
  // The handle travels as an int, as the host hands it over.
  if (!run_ads_sheet(*this, reinterpret_cast<HWND>(static_cast<intptr_t>(parent)), 0)) return 0;
  // The merge has already changed the live settings, so they are stored first. The old rules are
  // then withdrawn before the new ones are pushed, or a keyword the user removed would go on
  // blocking.
  command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  clear_rules();
  apply_rules();
  return 1;
}

// Unlike open_properties(), this ends with the merge: it neither stores the settings nor renews
// the rules. The same holds for the sizes sheet and the trusted sites.
int ads_view::show_keywords_sheet(HWND parent) {
  return run_ads_sheet(*this, parent, 0) ? 1 : 0;
}

int ads_view::show_sizes_sheet(HWND parent) {
  return run_ads_sheet(*this, parent, 1) ? 1 : 0;
}

int ads_view::show_trusted_sites(HWND parent) {
  // Works on the live list itself, which is replaced only on OK.
  return run_trusted_sites(parent, settings.trusted_servers) ? 1 : 0;
}

int ads_view::refresh_stats() {
  pane.reset_counters();
  return 1;
}

int ads_view::load_ini() {
  return load_ads_ini(settings, get_ini_path());
}

int ads_view::store_ini() {
  return store_ads_ini(settings, get_ini_path());
}

// The flag refers to a field of the live settings, so apply_rules() already sees the new value.
// Any non-zero value turns into 0, and 0 into 1. Without permission nothing changes and the answer
// is 0.
int ads_view::toggle(uint8_t& flag) {
  if (!can_change_settings()) return 0;
  flag = flag ? 0 : 1;
  clear_rules();
  apply_rules();
  command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  return 1;
}

int ads_view::on_menu_command(int command_id) {
  switch (command_id) {
    case ID_ADS_BLOCKING: return toggle(settings.EnableAds);
    case ID_SIZE_BLOCKING: return toggle(settings.EnableSize);
    case ID_ADS_PROPERTIES: {
      if (!can_change_settings()) return 0;
      // Stays 0, meaning no owner window, when there is no host to ask.
      uint32_t parent = 0;
      if (harbelt_core* core = get_host())
        core->query(host_query::parent_window, nullptr, 0, &parent, sizeof parent);
      open_properties(static_cast<int>(parent));
      // The command counts as handled even when the user cancels the sheet.
      return 1;
    }
    default: return 0;
  }
}
