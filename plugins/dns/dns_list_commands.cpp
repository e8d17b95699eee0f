// The DNS cache plug-in's own commands: the driver's cache events, its own
// settings sheet, the malformed request reports and their answers, the
// engine's log notice, and its menu.
#include "base/module.h"
#include "dns_list.h"
#include "dnsstore_ids.h"
#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_ids.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// Both ends belong to the range on_menu_command passes on: 4200 and 4299 go through, 4199 and 4300
// are dropped.
constexpr unsigned kFirstMenuId = 4200;
constexpr unsigned kLastMenuId = 4299;
constexpr uint8_t kMalformedCode = 3;
constexpr uint8_t kDriverCategory = 1;
constexpr int kReportAnswer = 0;

// The answer starts as 1, so a missing host, or a query that writes nothing, counts as permission;
// only a zero written by the host forbids changes.
bool may_change_settings(harbelt_core* host) {
  uint32_t allowed = 1;
  if (host) host->query(host_query::may_change_settings, nullptr, 0, &allowed, sizeof allowed);
  return allowed != 0;
}

}  // namespace

// Cache events, the sheet and an accepted malformed request end here with their own result;
// whatever else arrives goes on to the framework's command at the end, including the engine notice
// and report answers already acted on above it.
int CDnsList::command(const GUID& command_set, int code, void* data, int kind) {
  if (command_set == plugin_command_set) {
    switch (code) {
      case plugin_command::dns_cache_message: {
        AFX_MANAGE_STATE(module_state);
        on_dns_message(static_cast<const dns_cache_message*>(data));
        return 1;
      }
      case plugin_command::open_properties: {
        AFX_MANAGE_STATE(module_state);
        open_settings_sheet(data ? *static_cast<const HWND*>(data) : nullptr);
        return 1;
      }
      case plugin_command::host_event: {
        const auto* event = static_cast<const host_event_record*>(data);
        // With the notification switched off, or with another code or category, the event is left
        // to the framework instead of being swallowed.
        if (event && settings.NotifyInvalidDns && event->code == kMalformedCode &&
            event->category == kDriverCategory) {
          AFX_MANAGE_STATE(module_state);
          report_malformed(event);
          return 0;
        }
        break;
      }
      default: break;
    }
  } else if (command_set == engine_plugin_id) {
    // The engine is about to close its logs: the writer lets its record set go.
    if (code == engine_notify::logs_closed) hb_log_impl::close();
  } else if (command_set == report_service_id && code == kReportAnswer) {
    AFX_MANAGE_STATE(module_state);
    answer_report(data);
  }
  return _IHarbeltPlugin::command(command_set, code, data, kind);
}

HMENU CDnsList::get_menu() {
  AFX_MANAGE_STATE(module_state);
  return LoadMenuA(get_module()->resource_instance, MAKEINTRESOURCEA(IDR_DNS_MENU));
}

void CDnsList::on_menu_command(unsigned id, int, int, int) {
  AFX_MANAGE_STATE(module_state);
  // The sheet's id is tested ahead of the range, so it never reaches the application's handlers.
  // Permission is asked for the sheet alone; toggle_enabled asks for itself.
  if (id == ID_DNS_PROPERTIES) {
    if (!may_change_settings(get_host())) return;
    engine_runtime* runtime = get_host_runtime();
    open_settings_sheet(runtime ? runtime->main_window() : nullptr);
    return;
  }
  if (id < kFirstMenuId || id > kLastMenuId) return;
  if (CWinApp* app = AfxGetApp()) app->OnCmdMsg(id, CN_COMMAND, nullptr, nullptr);
}

void CDnsList::toggle_enabled() {
  if (!may_change_settings(get_host())) return;
  settings.Enabled = settings.Enabled ? 0 : 1;
  // The result of the store is not looked at: the new state is pushed by apply_settings either
  // way.
  store_ini();
  apply_settings(false);
}
