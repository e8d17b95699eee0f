// CFileProtect: the attachment quarantine plug-in object that the module's
// entry hands to the host: the framework's plug-in skeleton with its
// statistics pane as the node's view, its event descriptions and its
// settings object.
#pragma once

#include "interfaces/plugin_cfg_provider.h"
#include "mail_event.h"
#include "message_data.h"
#include "plugin_fw/events/event_descr_impl.h"
#include "plugin_fw/log/hb_log_impl.h"
#include "plugin_fw/module/mfc/iharbelt_plugin.h"
#include "plugin_fw/stat/stat_view.h"
#include "rule_file.h"

class CFileProtect;

// The plug-in's statistics pane; the viewer it starts goes through the
// plug-in's host.
class attach_stat_view : public stat_view {
 public:
  explicit attach_stat_view(CFileProtect& plugin) : plugin(plugin) {}
  harbelt_core* get_host() override;
  // F1 on the pane opens the plug-in's "about" topic.
  LRESULT on_help(HELPINFO* info) override;

 private:
  CFileProtect& plugin;
};

// The configuration object the host leaves with the plug-in.
class attach_cfg_provider : public harbelt_plugin_cfg_provider {
 public:
  void set_config(void* object) override { config = object; }
  void* get_config() override { return config; }

 private:
  void* config = nullptr;
};

// The plug-in object is also the log writer of its table.
class CFileProtect : public _IHarbeltPlugin, public hb_log_impl {
 public:
  CFileProtect();

  // The engine's own set: code 10001 closes the log writer; the report
  // set: code 0 is the host's answer to a report.
  int command(const GUID& command_set, int code, void* data, int kind) override;
  // Registers the log in the viewer.
  bool on_start() override;

  // The log writer's table "email_log" and node "EmailAttachments".
  void get_log_descriptors(table_descriptor** table, log_node_info** node) override;
  void get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                       unsigned* column_count) override;
  harbelt_data2* get_log_service() override;
  HINSTANCE get_resource_instance() override;

  void* query_interface(const GUID& id) override;
  const GUID* get_id() override;
  bool init() override;

  void* get_local_interface(GUID id) override;
  void get_display(HICON* icon, char* title, int size) override;
  const char* get_name() override { return "RIVORUZU"; }
  bool on_attach() override { return true; }
  // The rename settings to the host's rule service; keep leaves the
  // host's earlier list in place until the new one comes.
  void apply_rules(bool keep) override;
  void clear_rules() override;
  // The host's mail events: header lines, attachment starts and ends,
  // connection ends.
  void process_event(host_event_record* event) override;
  // The connection's state, made on first use.
  message_data* get_message_data(uint32_t connection_id);
  void forget_connection(uint32_t connection_id);
  // The report of a handled attachment its rule asks for.
  void make_report(const rule_file& rule, const CMailEventInfo& event);
  // An answer to one of the plug-in's reports whose rule is still listed
  // stores the settings; true then.
  bool answer_report(const void* data);
  // The properties sheet with the rule page, modal over parent.
  void run_properties(HWND parent);
  // The plug-in's record: the flag byte and the options flag are always 1.
  bool get_info(plugin_info_record* info) override;
  // The pane's stop hook; the rules go and the log writer lets its record
  // set go.
  void stop_cleanup() override;
  // The host's defaults: no rules, the plug-in enabled.
  void on_code22() override { settings.reset(); }
  // Menu 4000: "File" with 4300 (the switch) and 4301 (properties); the
  // caller owns it.
  HMENU get_menu() override;
  // Items 4300 to 4399 go to the application's command handlers.
  void on_menu_command(unsigned id, int, int, int) override;
  // Switches renaming and reporting when the host lets the user change
  // settings: the rules pushed or withdrawn, the settings stored.
  void toggle_enabled();
  // Opens the properties sheet over the host's main window when the host
  // lets the user change settings.
  void open_properties();
  void refresh_statistics() override { pane.reset_counters(); }
  // The settings in the .ini file that the last code 16 or 17 named.
  bool load_ini() override { return settings.load_ini(get_ini_path()); }
  bool store_ini() override { return settings.store_ini(get_ini_path()); }
  void serialize(CArchive& archive) override { settings.serialize(archive); }
  void add_event_columns(IColsDescription* adder) override;
  // One row of "email_log"; false without the log or without a sender.
  virtual bool log_event(const CMailEventInfo& event);

  // The node has a view: its statistics pane.
  BOOL get_item_info(plugin_node node, plugin_item_info* info) override;
  harbelt_plugin_window* get_window(plugin_node node) override;
  void destroy_window() override {}  // the pane goes with its parent
  BOOL create_window(plugin_window_create_info* info, HWND* out) override;

  attach_stat_view pane;
  event_descr_impl events;
  rule_storage_base settings;
  attach_cfg_provider cfg_provider;
  host_report_service* reports = nullptr;  // the host's, fetched at start
  connection_map connections;
  name_map names;

 protected:
  ~CFileProtect() override;

 private:
  // Fetches the report service and names the plug-in's reports in the
  // host's settings file.
  void register_reports();
  void set_pane_texts();
  void on_header_line(const host_event_record* event);
  void on_attachment_end(const host_event_record* event);
  // The last listed rule of the extension; null for none.
  const rule_file* find_rule(const std::string& extension) const;
  int report_command(int code, void* data);
  void close_pane();

  HICON icon = nullptr;
};

// The object the last call of get_harbelt_plugin made (null when that
// failed); the menu handlers reach the plug-in through it.
CFileProtect* current_plugin();
void set_current_plugin(CFileProtect* plugin);
