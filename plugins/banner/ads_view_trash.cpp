// The banner blocker's side of the trash can: a dropped link confirmed as a keyword.
#include <cstring>

#include "ad_drop.h"
#include "ad_string_dlg.h"
#include "ads_view.h"
#include "interfaces/harbelt_plugin.h"

void ads_view::take_dropped_link(const ad_drop& drop) {
  // The keyword changes the settings: a settings lock of the host holds
  // for the trash can too.
  if (!can_change_settings()) return;
  HWND owner = pane.window && IsWindow(pane.window) ? pane.window : nullptr;
  ad_string_dlg dialog(drop.keyword, drop.line);
  if (dialog.run_modal(owner) != IDOK || !keyword_fits(dialog.keyword.c_str())) return;
  for (auto* n = settings.keywords.first; n; n = n->next)
    if (std::strcmp(n->data, dialog.keyword.c_str()) == 0) return;
  if (!settings.keywords.append(dialog.keyword.c_str())) return;
  clear_rules();
  apply_rules();
  command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
}
