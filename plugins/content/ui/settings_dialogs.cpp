// The "Active Content Properties" sheet over copies of the plug-in's settings, and the merge, store and push on its OK.
#include "settings_dialogs.h"

#include "active_content.h"
#include "base/module.h"
#include "interfaces/harbelt_plugin.h"
#include "plugin_fw/sheets/property_sheet_impl.h"
#include "settings_dialog_ids.h"
#include "settings_merge.h"
#include "settings_pages.h"
#include "ui_text.h"

// Runs the three-page sheet over edited while before keeps the same settings as they were at the
// start. The pages hold references into edited, so it is declared first and outlives them. Leaving
// without OK returns early and drops the copies. On OK the merge comes first, because storing and
// the rules work from the plug-in's settings; the old rules are then cleared before the new ones
// are applied.
bool run_properties(active_content& plugin, HWND parent, int start_page) {
  settings_copy before, edited;
  before.take(plugin.settings);
  edited.take(plugin.settings);
  harbelt_core* host = plugin.get_host();
  auto* names = host ? static_cast<host_site_names*>(host->get_plugin(site_names_service_id, site_names_interface_id))
                     : nullptr;

  edit_host_page web(IDD_WWW_PAGE, edited.web, edited.web_filtering, false);
  edit_host_page mail(IDD_MAIL_PAGE, edited.mail, edited.mail_filtering, true);
  host_list_page exclusions(edited.sites, edited.new_site, edited.web_filtering, edited.web, names, host != nullptr);
  // Lets the web page's filtering box update the enabling on the exclusions page.
  web.exclusions = &exclusions;

  const HINSTANCE instance = get_module()->resource_instance;
  property_sheet_impl sheet;
  sheet.set_caption(ui_text(IDS_SHEET_TITLE).c_str());
  sheet.header.dwFlags |= PSH_NOAPPLYNOW;
  sheet.header.hInstance = instance;
  sheet.header.nStartPage = static_cast<UINT>(start_page);
  sheet.add_page(web, instance);
  sheet.add_page(mail, instance);
  sheet.add_page(exclusions, instance);
  if (sheet.run(parent) != 1) return false;

  merge_settings(plugin.settings, before, edited);
  plugin.command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  plugin.clear_rules();
  plugin.apply_rules();
  return true;
}
