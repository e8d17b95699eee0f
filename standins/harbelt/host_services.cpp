// The host's services to its plug-ins: harbelt_core, the plug-in registry, alerts, callbacks.
#include "host_services.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <hb_testing.h>

#include "call_log.h"
#include "host_record.h"
#include "interfaces/engine_commands.h"
#include "interfaces/engine_runtime.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/host_services.h"
#include "interfaces/window_names.h"

namespace {

LRESULT CALLBACK notify_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* host = reinterpret_cast<host_services*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (host && message >= 0xC000 && host->dispatch(message)) return 0;
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

bool same(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string folder_or_root(const std::string& folder) { return folder.empty() ? std::string(HbRootPath()) : folder; }

}  // namespace

namespace hb::host {

namespace {
std::atomic<bool> printing_journal{false};
}  // namespace

void set_verbose(bool on) { printing_journal = on; }
bool verbose() { return printing_journal; }

void record_call(const std::string& line) {
  log_call(harbelt_call_log, line);
  if (!verbose()) return;
  std::printf("[harbelt] %s\n", line.c_str());
  std::fflush(stdout);
}

std::string guid_string(const GUID& id) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}", id.Data1, id.Data2, id.Data3,
                id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

}  // namespace hb::host

host_services::host_services(const std::string& config_folder) : config(folder_or_root(config_folder)) {
  rules.dns_requests = [this](int code, const void* data, uint32_t length) { dns_driver.request(code, data, length); };
}

void host_services::deliver_dns(const dns_cache_message& message) {
  // A copy: a plug-in may load or unload another while it handles this.
  std::vector<harbelt_plugin*> receivers;
  for (auto& [key, plugin] : plugins) receivers.push_back(plugin);
  for (harbelt_plugin* plugin : receivers) {
    const int result = plugin->command(plugin_command_set, plugin_command::dns_cache_message,
                                       const_cast<dns_cache_message*>(&message), 0);
    if (result != 0) hb::host::record_call("dns message " + std::to_string(message.type) + " -> " + std::to_string(result));
  }
}

void alert_service::show_alert(const void* record) {
  if (!record) return;
  const auto* r = static_cast<const alert_record*>(record);
  alerts.push_back({r->id, r->title ? r->title : "", r->text ? r->text : ""});
  std::printf("[harbelt] alert shown: %s - %s\n", alerts.back().title.c_str(), alerts.back().text.c_str());
  std::fflush(stdout);
}

void alert_service::withdraw_alert(GUID alert_id) {
  for (alert& a : alerts)
    if (!a.withdrawn && std::memcmp(&a.id, &alert_id, sizeof alert_id) == 0) {
      a.withdrawn = true;
      std::printf("[harbelt] alert withdrawn: %s\n", a.title.c_str());
      std::fflush(stdout);
    }
}

void host_services::notify(const GUID& command_set, int code, const void* data, uint32_t size) {
  hb::host::record_call("notify " + hb::host::guid_string(command_set) + " " + std::to_string(code) + " " +
                        (data ? "data " : "null ") + std::to_string(size));
  if (!same(command_set, engine_plugin_id)) return;
  if (code == engine_notify::logs_closed) {
    std::printf("[harbelt] engine: logs are about to be closed\n");
    if (on_logs_closed) on_logs_closed();
  } else if (code == engine_notify::logs_opened) {
    std::printf("[harbelt] engine: logs may be opened again\n");
    if (on_logs_opened) on_logs_opened();
  }
  std::fflush(stdout);
}

harbelt_plugin* host_services::get_loaded_plugin(const GUID& plugin_id) {
  const auto plugin = plugins.find(key_of(plugin_id));
  harbelt_plugin* found = plugin == plugins.end() ? nullptr : plugin->second;
  hb::host::record_call("get_loaded_plugin " + hb::host::guid_string(plugin_id) + " -> " + (found ? "found" : "null"));
  return found;
}

void* host_services::get_plugin(const GUID& plugin_id, const GUID& interface_id) {
  const char* service = nullptr;
  void* found = nullptr;
  if (same(plugin_id, notification_service_id)) {
    service = "notification service";
    if (same(interface_id, notification_interface_id)) found = static_cast<host_notification_service*>(&alerts);
  } else if (same(plugin_id, config_service_id)) {
    service = "configuration service";
    if (same(interface_id, config_interface_id)) found = static_cast<host_config_service*>(&config);
  } else if (same(plugin_id, engine_service_id)) {
    service = "engine_service";
    if (same(interface_id, engine_service_interface_id)) found = static_cast<engine_service*>(&rules);
  } else if (same(plugin_id, report_service_id)) {
    service = "report service";
    if (same(interface_id, report_service_interface_id)) found = static_cast<host_report_service*>(&reports);
  } else if (same(plugin_id, request_info_service_id)) {
    service = "request information";
    if (same(interface_id, request_info_interface_id)) found = static_cast<request_info_service*>(&requests);
  } else if (same(plugin_id, rule_assistant_queue_id)) {
    service = "rule assistant queue";
    if (same(interface_id, rule_assistant_queue_interface_id)) found = static_cast<rule_assistant_queue*>(&assistants);
  } else if (same(plugin_id, site_names_service_id)) {
    service = "site names";
    if (same(interface_id, site_names_interface_id)) found = static_cast<host_site_names*>(&site_names);
  } else if (auto plugin = plugins.find(key_of(plugin_id)); plugin != plugins.end()) {
    service = "plug-in";
    found = plugin->second->query_interface(interface_id);
  }
  // The engine asks for its notification service at every alert: not worth a line.
  if (!same(plugin_id, notification_service_id))
    hb::host::record_call("get_plugin " + (service ? std::string(service) : hb::host::guid_string(plugin_id)) + " " +
                          hb::host::guid_string(interface_id) + " -> " + (found ? "found" : "null"));
  return found;
}

int32_t host_services::open_or_start(const void* input, uint32_t input_size) {
  if (!input || input_size < sizeof(host_query_input)) return -1;
  const auto* start = static_cast<const process_start_record*>(input);
  if (!start->program) {
    const char* address = reinterpret_cast<const char*>(static_cast<const host_query_input*>(input)->first);
    opened_addresses.emplace_back(address ? address : "");
    hb::host::record_call("query 20 open address: " + opened_addresses.back());
    return 0;
  }
  const bool ok = hb::host::start_program(start->program, start->command_line);
  hb::host::record_call("query 20 start " + hb::host::quoted(start->program) + " " +
                        hb::host::quoted(start->command_line) + " -> " + (ok ? "started" : "failed"));
  return ok ? 0 : -1;
}

int32_t host_services::query(int code, const void* input, uint32_t input_size, void* output, uint32_t output_size) {
  auto answer_u32 = [&](uint32_t value) {
    if (!output || output_size < sizeof value) return -1;
    std::memcpy(output, &value, sizeof value);
    hb::host::record_call("query " + std::to_string(code) + " -> " + std::to_string(value));
    return 1;
  };
  switch (code) {
    case host_query::may_change_settings:
      return answer_u32(settings_allowed ? 1 : 0);
    case host_query::parent_window:
      return answer_u32(HbHwndToU32(main_window));
    case host_query::columns_changed:
      hb::host::record_call("query 23");
      return 0;
    case host_query::register_callback: {
      if (!input || input_size < sizeof(host_query_input)) return -1;
      const auto* in = static_cast<const host_query_input*>(input);
      const int32_t id = next_registration++;
      char name[64];
      std::snprintf(name, sizeof name, "Harbelt host callback %d", id);
      const UINT message = RegisterWindowMessageA(name);
      if (!message) return -1;
      registrations[id] = {message, reinterpret_cast<void*>(in->first),
                           reinterpret_cast<host_message_callback>(in->second)};
      if (output && output_size >= sizeof(uint32_t)) {
        const uint32_t number = message;
        std::memcpy(output, &number, sizeof number);
      }
      return id;
    }
    case host_query::unregister_callback: {
      if (!input || input_size < sizeof(int32_t)) return -1;
      int32_t id = 0;
      std::memcpy(&id, input, sizeof id);
      return registrations.erase(id) ? 0 : -1;
    }
    case host_query::open_help_link:
      return open_or_start(input, input_size);
    case host_query::user_token: {
      // The caller closes the token it is handed.
      HANDLE token = nullptr;
      if (user_token) OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token);
      return answer_u32(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(token)));
    }
    default:
      hb::host::record_call("query " + std::to_string(code) + " (unknown)");
      return -1;
  }
}

bool host_services::dispatch(UINT message) {
  for (auto& [id, r] : registrations) {
    if (r.message != message) continue;
    r.callback(0, 0, r.context);
    return true;
  }
  return false;
}

HWND host_services::create_notify_window() {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = notify_window_proc;
  window_class.lpszClassName = "HarbeltNotifyWindowClass";
  RegisterClassA(&window_class);
  HWND window = CreateWindowExA(0, "HarbeltNotifyWindowClass", notify_window_title, WS_OVERLAPPED, 0, 0, 0, 0,
                                nullptr, nullptr, nullptr, nullptr);
  if (window) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return window;
}
