// active_content: the one plug-in object of contentguard.hfp. On the
// standard plug-in base with a one-node tree, it carries the statistics
// pane, the event descriptions and the log writer of "web_log", owns the
// per-site settings and pushes them to the host as rules; its menu turns
// filtering of web pages and of mail on and off.
#pragma once

#include "harbelt_std_plugin_impl.h"
#include "interfaces/plugin_cfg_provider.h"
#include "plugin_fw/events/event_descr_impl.h"
#include "plugin_fw/log/hb_log_impl.h"
#include "plugin_fw/stat/stat_view.h"
#include "service/active_content_service.h"
#include "settings_storage.h"
#include "site_rules.h"

class active_content;

// The plug-in's statistics pane; the viewer it starts goes through the
// plug-in's host.
class content_stat_view : public stat_view {
 public:
  explicit content_stat_view(active_content& plugin) : plugin(plugin) {}
  harbelt_core* get_host() override;

 private:
  active_content& plugin;
};

class active_content : public harbelt_std_plugin_impl,
                       public harbelt_plugin_tree_single,
                       public hb_log_impl,
                       public harbelt_plugin_cfg_provider {
 public:
  active_content();

  // The engine's code 10001 closes the log; 33 resets the counters; 35
  // answers 1 whatever the sheet did.
  int command(const GUID& command_set, int code, void* data, int kind) override;
  void* query_interface(const GUID& id) override;
  bool init() override;
  bool on_start() override;
  bool on_stop() override;
  bool get_info(plugin_info_record* info) override;
  const GUID* get_id() override;
  int apply_rules() override;
  int clear_rules() override;
  int open_properties(int parent) override;
  int on_menu_command(int command_id) override;
  // "host_list" of the ini path; an older layout found there is converted
  // and, unless a configuration object is set, written anew at once.
  int load_ini() override;
  int store_ini() override;
  // Web events (category 6): counted ones raise their counter and add a
  // "web_log" row; questions go to the host's rule assistant queue.
  void on_event(host_event_record* event) override;
  // One "web_log" row; false when the table cannot be opened or the row
  // is refused.
  bool write_log_record(int item, const char* request_text, const char* event_text, double date);
  // Empties the site list, gives "*" and "@mail" their items' defaults and
  // skips the next load from the .ini file once.
  void reset_to_defaults();
  // Whether code 96 loads the settings from the host's storage.
  void set_storage_load(bool on) { storage.load_enabled = on; }

  // The one node: "Active Content" with its statistics pane and menu.
  BOOL get_item_info(plugin_node node, plugin_item_info* info) override;
  BOOL create_window(plugin_window_create_info* info, HWND* out) override;

  // The log writer's table "web_log" and node "Web".
  void get_log_descriptors(table_descriptor** table, log_node_info** node) override;
  void get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                       unsigned* column_count) override;
  harbelt_data2* get_log_service() override { return get_data_engine(); }
  HINSTANCE get_resource_instance() override;

  void set_config(void* object) override { config_object = object; }
  void* get_config() override { return config_object; }

  // Pushes one configuration's rule (false without the rule service).
  bool push_host_rules(const host_config& config, bool new_site);
  // The parent window from the host (query 21) and the sheet, when the
  // host lets the user change settings; else 0.
  int open_properties_from_host();
  bool get_request_text(uint32_t request_id, char* buffer, size_t size);
  int answer_request(uint32_t request_id, int flag, bool allow);

  site_settings settings;
  // The storage part the host loads and stores (codes 96, 97).
  settings_storage storage{settings};
  content_stat_view pane;
  event_descr_impl events;
  rule_assistant_queue* queue = nullptr;
  request_info_service* requests = nullptr;
  bool skip_next_ini_load = false;
  // active_content_int2 for the host's other modules.
  active_content_service service{*this};

 protected:
  ~active_content() override;

 private:
  // The menu toggles: flips the flag, stores, withdraws and pushes again.
  int toggle_filtering(bool web);
  void set_pane_texts();
  HMENU node_menu() override;
  HICON node_icon(int size) override;
  std_node_names names();
  void close_pane();
  void count_event(const host_event_record& event, int item, const char* event_text);
  // An assistant for the question, given to the queue when it takes the
  // event; else deleted at once.
  void queue_question(const host_event_record& event, bool about_site);

  void* config_object = nullptr;
  HMENU menu = nullptr;  // menu 108, whose first submenu the host shows
  _string title;  // the title names() hands out
};

// The module's one plug-in object, or null.
active_content* current_active_content();
