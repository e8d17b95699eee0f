// The active-content plug-in's commands: its overrides of the host's codes, start and stop, rules and menu.
#include <cstring>

#include "active_content.h"
#include "base/module.h"
#include "contentguard_ids.h"
#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_ids.h"
#include "settings_dialogs.h"

int active_content::command(const GUID& command_set, int code, void* data, int kind) {
  if (command_set == engine_plugin_id) {
    // The engine is about to close its logs: the writer lets its table go.
    if (code == engine_notify::logs_closed) hb_log_impl::close();
    return 0;
  }
  if (command_set == plugin_command_set) {
    if (code == plugin_command::refresh_statistics) pane.reset_counters();
    if (code == plugin_command::open_properties) {
      int parent = 0;
      if (data) std::memcpy(&parent, data, sizeof parent);
      open_properties(parent);
      return 1;
    }
  }
  return harbelt_std_plugin_impl::command(command_set, code, data, kind);
}

bool active_content::on_start() {
  if (harbelt_core* core = get_host()) {
    queue = static_cast<rule_assistant_queue*>(
        core->get_plugin(rule_assistant_queue_id, rule_assistant_queue_interface_id));
    requests = static_cast<request_info_service*>(core->get_plugin(request_info_service_id, request_info_interface_id));
  }
  // The data engine first: the registration makes the log's table with it.
  const bool started = harbelt_std_plugin_impl::on_start();
  register_in_viewer();
  return started;
}

bool active_content::on_stop() {
  hb_log_impl::close();
  if (queue) queue->drop_module(get_module()->resource_instance);
  queue = nullptr;
  requests = nullptr;
  return harbelt_std_plugin_impl::on_stop();
}

int active_content::apply_rules() {
  return settings.apply_rules(get_engine_service());
}

int active_content::clear_rules() {
  return settings.clear_rules(get_engine_service());
}

bool active_content::push_host_rules(const host_config& config, bool new_site) {
  return settings.push_host_rules(get_engine_service(), config, new_site);
}

int active_content::open_properties(int parent) {
  return run_properties(*this, reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(parent))), kWebPage) ? 1 : 0;
}

int active_content::open_properties_from_host() {
  if (!can_change_settings()) return 0;
  uint32_t parent = 0;
  if (harbelt_core* core = get_host()) core->query(host_query::parent_window, nullptr, 0, &parent, sizeof parent);
  return open_properties(static_cast<int>(parent));
}

bool active_content::get_request_text(uint32_t request_id, char* buffer, size_t size) {
  return ::get_request_text(requests, request_id, buffer, size);
}

int active_content::answer_request(uint32_t request_id, int flag, bool allow) {
  return ::answer_request(get_engine_service(), request_id, flag, allow);
}

int active_content::toggle_filtering(bool web) {
  if (!can_change_settings()) return 0;
  {
    const auto held = settings.hold();
    bool& flag = web ? settings.web_filtering : settings.mail_filtering;
    flag = !flag;
  }
  command(plugin_command_set, plugin_command::store_settings, nullptr, 0);
  clear_rules();
  apply_rules();
  return 1;
}

int active_content::on_menu_command(int command_id) {
  switch (command_id) {
    case ID_WEB_FILTERING: return toggle_filtering(true);
    case ID_MAIL_FILTERING: return toggle_filtering(false);
    case ID_PROPERTIES: return open_properties_from_host();
    default: return 0;
  }
}
