// The host's services to its plug-ins: harbelt_core, the plug-in registry, alerts, callbacks.
#include "host_services.h"

#include <cstdio>
#include <cstring>

#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/window_names.h"

namespace {

LRESULT CALLBACK notify_window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* host = reinterpret_cast<host_services*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (host && message >= 0xC000 && host->dispatch(message)) return 0;
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

}  // namespace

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

void host_services::notify(const GUID& command_set, int code, const void*, uint32_t) {
  if (std::memcmp(&command_set, &engine_plugin_id, sizeof command_set) != 0) return;
  if (code == engine_notify::logs_closed) {
    std::printf("[harbelt] engine: logs are about to be closed\n");
    if (on_logs_closed) on_logs_closed();
  } else if (code == engine_notify::logs_opened) {
    std::printf("[harbelt] engine: logs may be opened again\n");
    if (on_logs_opened) on_logs_opened();
  }
  std::fflush(stdout);
}

void* host_services::get_plugin(const GUID& plugin_id, const GUID& interface_id) {
  if (std::memcmp(&plugin_id, &notification_service_id, sizeof plugin_id) == 0)
    return std::memcmp(&interface_id, &notification_interface_id, sizeof interface_id) == 0
               ? static_cast<host_notification_service*>(&alerts)
               : nullptr;
  auto found = plugins.find(key_of(plugin_id));
  return found == plugins.end() ? nullptr : found->second->query_interface(interface_id);
}

int32_t host_services::query(int code, const void* input, uint32_t input_size, void* output, uint32_t output_size) {
  switch (code) {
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
    case host_query::open_help_link: {
      if (!input || input_size < sizeof(host_query_input)) return -1;
      const char* address = reinterpret_cast<const char*>(static_cast<const host_query_input*>(input)->first);
      opened_addresses.emplace_back(address ? address : "");
      std::printf("[harbelt] open address: %s\n", opened_addresses.back().c_str());
      std::fflush(stdout);
      return 0;
    }
    default:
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
