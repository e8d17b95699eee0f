// The banner blocker's service interface: the switches, list entries, dialogs and commit.
#include "ads_service.h"

#include <string>

#include "ads_view.h"
#include "interfaces/harbelt_plugin.h"

// Edits the plug-in object's settings on behalf of other code and makes them effective on request.
// The add and set methods change only the settings in memory; commit, or a dialog closed with OK,
// stores them and replaces the pushed rules. Entries pass the same checks as those read from the
// settings file.
int ads_service::reset_to_defaults() {
  ads_settings& s = plugin.settings;
  ads_settings_storage(s).reset();
  s.EnableAds = s.EnableSize = s.EnableBlock = s.CheckAdObjects = 1;
  // Makes the next load_ads_ini return without reading, so the file's old entries do not refill
  // the lists just emptied.
  s.skip_next_ini_load = 1;
  return DeleteFileA(s.image_path.c_str()) ? 1 : 0;
}

int ads_service::add_keyword(const char* keyword) {
  if (keyword_fits(keyword)) plugin.settings.keywords.append(keyword);
  return plugin.settings.keywords.count;
}

// A side above 0xFFFF would not fit its half of the packed number, so such a size is dropped and
// the count returned is unchanged. 728x90 becomes 0x02D8005A.
int ads_service::add_size(uint32_t width, uint32_t height) {
  if (width <= kMaxSizeSide && height <= kMaxSizeSide) plugin.settings.sizes.add(width << 16 | height);
  return plugin.settings.sizes.count;
}

// Stored with A-Z lowered; a name already listed in another case answers 0.
int ads_service::add_trusted_server(const char* server) {
  if (!trusted_server_fits(server) || is_trusted_server(server)) return 0;
  std::string lower = server;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return plugin.settings.trusted_servers.append(lower.c_str()) ? 1 : 0;
}

bool ads_service::is_trusted_server(const char* server) {
  if (!server) return false;
  for (auto* n = plugin.settings.trusted_servers.first; n; n = n->next)
    if (_stricmp(n->data, server) == 0) return true;
  return false;
}

int ads_service::set_string_block(int on) {
  return plugin.settings.EnableAds = on != 0;
}

int ads_service::set_size_block(int on) {
  return plugin.settings.EnableSize = on != 0;
}

int ads_service::set_ad_block(int on) {
  return plugin.settings.EnableBlock = on != 0;
}

int ads_service::get_string_block() {
  return plugin.settings.EnableAds;
}

int ads_service::get_size_block() {
  return plugin.settings.EnableSize;
}

int ads_service::get_ad_block() {
  return plugin.settings.EnableBlock;
}

int ads_service::run_dialog(HWND parent, int (ads_view::*show)(HWND)) {
  if (!plugin.can_change_settings()) return 0;
  if (!(plugin.*show)(parent)) return 0;
  // Reached only after OK, so a cancelled dialog leaves the active rules alone. Clearing comes
  // first because applying does not remove old rules.
  plugin.clear_rules();
  plugin.apply_rules();
  plugin.command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  return 1;
}

int ads_service::open_dialog(HWND parent) {
  return run_dialog(parent, &ads_view::show_keywords_sheet);
}

int ads_service::open_sizes_dialog(HWND parent) {
  return run_dialog(parent, &ads_view::show_sizes_sheet);
}

int ads_service::open_trusted_sites_dialog(HWND parent) {
  return run_dialog(parent, &ads_view::show_trusted_sites);
}

// The result is that of apply_rules; the store command's outcome is not reported.
int ads_service::commit() {
  plugin.command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  plugin.clear_rules();
  return plugin.apply_rules();
}

void ads_service::set_storage_load(int on) {
  plugin.settings.m_enable_load = on != 0;
}
