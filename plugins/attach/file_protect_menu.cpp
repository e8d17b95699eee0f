// The plug-in's menu: the switch and the properties item, routed to the
// application's command handlers.
#include "attachguard_ids.h"
#include "base/module.h"
#include "file_protect.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// Loads the menu and hands its command ids to the application's message map. toggle_enabled and
// open_properties ask the host for permission before they act, then pass the storing of settings
// or the opening of the sheet to command().
constexpr unsigned kFirstMenuId = 4300;
constexpr unsigned kLastMenuId = 4399;
constexpr int kStoreSettings = 97;
constexpr int kProperties = 35;

}  // namespace

HMENU CFileProtect::get_menu() {
  AFX_MANAGE_STATE(module_state);
  return LoadMenuA(get_module()->resource_instance, MAKEINTRESOURCEA(IDR_ATTACH_MENU));
}

void CFileProtect::on_menu_command(unsigned id, int, int, int) {
  if (id < kFirstMenuId || id > kLastMenuId) return;
  AFX_MANAGE_STATE(module_state);
  // The module state has to be switched before this, as AfxGetApp answers the application of the
  // current state.
  if (CWinApp* app = AfxGetApp()) app->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

// The host's answer to whether the user may change settings now.
static bool may_change_settings(harbelt_core* host) {
  // Starts as allowed, so a missing host, or a query that leaves the value alone, does not block
  // the change.
  uint32_t allowed = 1;
  if (host) host->query(host_query::may_change_settings, nullptr, 0, &allowed, sizeof allowed);
  return allowed != 0;
}

void CFileProtect::toggle_enabled() {
  if (!may_change_settings(get_host())) return;
  // The flag flips before the push because apply_rules stops after clearing when enabled is 0.
  settings.enabled = settings.enabled ? 0 : 1;
  if (settings.enabled)
    apply_rules(false);
  else
    clear_rules();
  command(plugin_command_set, kStoreSettings, nullptr, 0);
  command(plugin_command_set, kStoreSettings, nullptr, 0);
}

void CFileProtect::open_properties() {
  if (!may_change_settings(get_host())) return;
  HWND parent = nullptr;
  // Without a runtime the parent stays null, and the sheet is still requested.
  if (engine_runtime* runtime = get_host_runtime()) parent = runtime->main_window();
  command(plugin_command_set, kProperties, &parent, 0);
}
