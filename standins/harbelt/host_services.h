// What the host serves its plug-ins: the harbelt_core interface, a plug-in
// registry, the notification service that shows alerts, the configuration
// and rule services, its queries, and the callbacks of registered window
// messages that arrive at the notify window. Every call is recorded
// (host_record.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "assistant_queue.h"
#include "dns_driver.h"
#include "host_config.h"
#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_plugin.h"
#include "report_service.h"
#include "request_info.h"
#include "rule_service.h"
#include "site_names.h"

class alert_service : public host_notification_service {
 public:
  struct alert {
    GUID id;
    std::string title;
    std::string text;
    bool withdrawn = false;
  };
  void show_alert(const void* record) override;
  void withdraw_alert(GUID alert_id) override;
  std::vector<alert> alerts;
};

class host_services : public harbelt_core {
 public:
  // config_folder: where the configuration files live (the machine root
  // when empty).
  explicit host_services(const std::string& config_folder = {});

  void notify(const GUID& command_set, int code, const void* data, uint32_t size) override;
  // The registry's plug-in of that identifier, without a reference added.
  harbelt_plugin* get_loaded_plugin(const GUID& plugin_id) override;
  void* get_plugin(const GUID& plugin_id, const GUID& interface_id) override;
  int32_t query(int code, const void* input, uint32_t input_size, void* output, uint32_t output_size) override;

  void add_plugin(const GUID& id, harbelt_plugin* plugin) { plugins[key_of(id)] = plugin; }
  void remove_plugin(const GUID& id) { plugins.erase(key_of(id)); }
  // Calls the callback registered for message; false when none is.
  bool dispatch(UINT message);
  // Creates the "Harbelt Notify Window" on the calling thread.
  HWND create_notify_window();

  // The engine's notifications 10000 (logs may be opened) and 10001.
  std::function<void()> on_logs_opened;
  std::function<void()> on_logs_closed;
  alert_service alerts;
  std::vector<std::string> opened_addresses;
  host_config_files config;
  rule_service rules;
  report_service reports;
  // The sites of the web requests seen, for the add-site dialog.
  site_name_list site_names;
  // Query 5's answer: whether the user may change settings.
  bool settings_allowed = true;
  // Query 33 answers a token of the process as the logged-on user's.
  bool user_token = false;
  // Query 21's answer: the parent of the plug-ins' dialogs.
  HWND main_window = nullptr;
  // The requests the web filter holds and the questions about them.
  request_register requests;
  assistant_queue assistants{main_window};
  // The driver's DNS cache: its messages go to every registered plug-in as
  // command 39, each delivery journaled; the rule service hands it the
  // plug-ins' requests.
  dns_driver_double dns_driver{[this](const dns_cache_message& message) { deliver_dns(message); }};
  void deliver_dns(const dns_cache_message& message);

 private:
  struct registration {
    UINT message;
    void* context;
    host_message_callback callback;
  };
  int32_t open_or_start(const void* input, uint32_t input_size);
  static std::string key_of(const GUID& id) { return std::string(reinterpret_cast<const char*>(&id), sizeof id); }
  std::map<std::string, harbelt_plugin*> plugins;
  std::map<int32_t, registration> registrations;
  int32_t next_registration = 1;
};
