// A small firewall host for the engine's tests: it numbers registered
// callbacks and their messages, delivers a message as the host's window
// thread would, opens nothing and records every call.
#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <windows.h>

#include "interfaces/harbelt_core.h"

namespace enginetest {

// What an alert record held while the service showed it (its texts and
// icon belong to the caller and are gone afterwards).
struct shown_alert {
  uint32_t size = 0;
  uint32_t mask = 0;
  std::string title, text;
  GUID id{};
  void* context = nullptr;
  uint32_t flag = 0;
  // The icon's colour bitmap: size, bits per pixel, and whether it has
  // pixels between transparent and opaque.
  int icon_width = 0, icon_height = 0, icon_bits = 0;
  bool icon_partial_alpha = false;
};
shown_alert read_alert(const alert_record& record);

class fake_notification_service : public host_notification_service {
 public:
  void show_alert(const void* record) override { shown.push_back(read_alert(*static_cast<const alert_record*>(record))); }
  void withdraw_alert(GUID id) override { withdrawn.push_back(id); }
  std::vector<shown_alert> shown;
  std::vector<GUID> withdrawn;
};

class fake_host : public harbelt_core {
 public:
  struct notification {
    GUID command_set;
    int code;
    std::string data;
  };
  struct registration {
    uint32_t message;
    void* context;
    host_message_callback callback;
  };

  void notify(const GUID& command_set, int code, const void* data, uint32_t size) override {
    notifications.push_back({command_set, code, data ? std::string(static_cast<const char*>(data), size) : ""});
  }
  void* get_plugin(const GUID& plugin_id, const GUID& interface_id) override {
    if (!alerts_enabled || std::memcmp(&plugin_id, &notification_service_id, sizeof plugin_id) != 0 ||
        std::memcmp(&interface_id, &notification_interface_id, sizeof interface_id) != 0)
      return nullptr;
    return static_cast<host_notification_service*>(&alerts);
  }
  int32_t query(int code, const void* input, uint32_t input_size, void* output, uint32_t output_size) override {
    queries.push_back(code);
    if (code == host_query::open_help_link && input_size == sizeof(host_query_input)) {
      links.push_back(reinterpret_cast<const char*>(static_cast<const host_query_input*>(input)->first));
      return 0;
    }
    if (code == host_query::register_callback && input_size == sizeof(host_query_input)) {
      auto* in = static_cast<const host_query_input*>(input);
      int32_t id = next_id++;
      registration r{next_message++, reinterpret_cast<void*>(in->first),
                     reinterpret_cast<host_message_callback>(in->second)};
      registrations[id] = r;
      if (output && output_size >= sizeof r.message) std::memcpy(output, &r.message, sizeof r.message);
      return id;
    }
    if (code == host_query::unregister_callback && input_size == sizeof(int32_t)) {
      int32_t id = 0;
      std::memcpy(&id, input, sizeof id);
      return registrations.erase(id) ? 0 : -1;
    }
    return -1;
  }

  // A process sent message to the host's notification window.
  bool deliver(uint32_t message) {
    for (auto& [id, r] : registrations) {
      if (r.message != message) continue;
      r.callback(0, 0, r.context);
      return true;
    }
    return false;
  }

  bool alerts_enabled = true;
  fake_notification_service alerts;
  std::vector<notification> notifications;
  std::vector<int> queries;
  std::vector<std::string> links;
  std::map<int32_t, registration> registrations;
  int32_t next_id = 1;
  uint32_t next_message = 0xC100;
};

// Pumps the calling thread's messages (the host window's, when it is on
// this thread) until handle is signalled; false after 60 s.
bool pump_until_signalled(HANDLE handle);

// The host's notify window for a fake host, on the calling thread: the
// registered messages that other processes send it go to the host as its
// window thread would hand them on. One at a time per process.
class fake_host_window {
 public:
  explicit fake_host_window(fake_host& host);
  ~fake_host_window();
  fake_host_window(const fake_host_window&) = delete;
  fake_host_window& operator=(const fake_host_window&) = delete;
  HWND handle() const { return window_; }

 private:
  HWND window_ = nullptr;
};

}  // namespace enginetest
