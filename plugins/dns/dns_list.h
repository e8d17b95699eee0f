// CDnsList: the DNS cache plug-in object that the module's entry hands to
// the host: the record cache with its driver channel, the framework's
// plug-in skeleton, the options entry, the log writer of "dns_log", the
// statistics pane, the event descriptions, the settings and their storage
// facet, and the settings sheet.
#pragma once

#include <string>

#include "dns_record_cache.h"
#include "dns_settings.h"
#include "interfaces/plugin_cfg_provider.h"
#include "interfaces/provide_options.h"
#include "interfaces/report_record.h"
#include "plugin_fw/events/event_descr_impl.h"
#include "plugin_fw/log/hb_log_impl.h"
#include "plugin_fw/module/mfc/iharbelt_plugin.h"
#include "plugin_fw/stat/stat_view.h"

class CDnsList;
class host_report_service;
struct _counter;

// The plug-in's statistics pane; the viewer it starts goes through the
// plug-in's host.
class dns_stat_view : public stat_view {
 public:
  explicit dns_stat_view(CDnsList& plugin) : plugin(plugin) {}
  harbelt_core* get_host() override;

 private:
  CDnsList& plugin;
};

// The host's configuration object: ignored, none given back.
class dns_cfg_provider : public harbelt_plugin_cfg_provider {
 public:
  void set_config(void*) override {}
  void* get_config() override { return nullptr; }
};

class CDnsList : public dns_record_cache,
                 public _IHarbeltPlugin,
                 public IProvideOptions,
                 public hb_log_impl {
 public:
  CDnsList();

  // Command 39 (the driver's cache events), 35 (the plug-in's own sheet),
  // 20 (malformed request reports), the engine's 10001 and the report
  // answer; the rest is the framework's.
  int command(const GUID& command_set, int code, void* data, int kind) override;
  void* query_interface(const GUID& id) override;
  const GUID* get_id() override;
  bool init() override;
  bool get_info(plugin_info_record* info) override;
  // Command 3: the reports' source named and the log registered.
  bool on_start() override;

  // _IHarbeltPlugin's steps.
  void* get_local_interface(GUID id) override;
  void get_display(HICON* icon, char* title, int size) override;
  const char* get_name() override { return "DNS"; }
  bool on_attach() override { return true; }
  void apply_rules(bool flag) override { apply_settings(flag); }
  void clear_rules() override { clear_driver_settings(); }
  void prepare_code5() override { on_driver_init(); }
  void stop_step() override { save_cache(); }
  void stop_cleanup() override;
  void on_code22() override {}
  void serialize(CArchive& archive) override { settings.serialize(archive); }
  HMENU get_menu() override;
  // 4201 the sheet when the host allows changes; 4200-4299 to the
  // application's handlers.
  void on_menu_command(unsigned id, int, int, int) override;
  void refresh_statistics() override { pane.reset_counters(); }
  bool load_ini() override { return settings.load_ini(get_ini_path()); }
  bool store_ini() override { return settings.store_ini(get_ini_path()); }
  void add_event_columns(IColsDescription* adder) override;
  BOOL get_item_info(plugin_node node, plugin_item_info* info) override;
  harbelt_plugin_window* get_window(plugin_node node) override;
  void destroy_window() override {}
  BOOL create_window(plugin_window_create_info* info, HWND* out) override;

  // IProvideOptions: an entry without pages of its own in the host's sheet.
  int has_options() override { return 1; }
  const char* get_title() override;
  const char* get_description() override;
  void add_pages(CPropertySheet*) override {}

  // hb_log_impl: table "dns_log", node "Dns".
  void get_log_descriptors(table_descriptor** table, log_node_info** node) override;
  void get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                       unsigned* column_count) override;
  harbelt_data2* get_log_service() override;
  HINSTANCE get_resource_instance() override;

  // The settings sheet, modal over parent; true after OK.
  virtual bool open_settings_sheet(HWND parent);
  // The menu switch: the cache on or off when the host allows changes,
  // stored into the .ini file and pushed.
  void toggle_enabled();
  // The report of a malformed DNS request the host's event describes.
  void report_malformed(const host_event_record* event);
  // A report answer about one of the plug-in's reports; true when it was.
  bool answer_report(const void* data);
  // The "Total Records" counter set to the list's count and redrawn.
  void show_total();

  dns_settings settings;
  dns_stat_view pane;
  event_descr_impl events;
  dns_cfg_provider cfg_provider;
  host_report_service* reports = nullptr;  // the host's, fetched at start

 protected:
  ~CDnsList() override;

  engine_service* driver() override { return get_engine_service(); }
  void count_event(int counter, int amount) override;
  void log_event(uint32_t type, const std::string& host, const std::string& ip, uint32_t time_low,
                 uint32_t time_high) override;
  void records_changed() override { show_total(); }
  int address_excluded(uint32_t address) override;

 private:
  void register_reports();
  void set_pane_texts();
  void close_pane();
  bool write_log_row(uint32_t type, const std::string& host, const std::string& ip, double time);

  HICON icon = nullptr;
  _counter* total = nullptr;  // "Total Records"
  std::string options_title, options_description;
};

// The object the last call of get_harbelt_plugin made; the menu handlers
// reach the plug-in through it.
CDnsList* current_dns_list();
void set_current_dns_list(CDnsList* plugin);
