// ads_view: the one plug-in object of bannerguard.hfp. On the standard
// plug-in base with a one-node tree, it carries the statistics pane, the
// event descriptions and the log writer of "ads_log", owns the banner
// settings, pushes them to the host as rules, and counts and logs the
// blocks the host reports.
#pragma once

#include <cstdint>
#include <string>

#include "ads_service.h"
#include "ads_settings.h"
#include "base/tree.h"
#include "harbelt_std_plugin_impl.h"
#include "interfaces/plugin_cfg_provider.h"
#include "plugin_fw/events/event_descr_impl.h"
#include "plugin_fw/log/hb_log_impl.h"
#include "plugin_fw/stat/stat_view.h"
#include "ui/win_impl.h"

class ads_view;

// The plug-in's statistics pane; the viewer it starts goes through the
// plug-in's host.
class ads_stat_view : public stat_view {
 public:
  explicit ads_stat_view(ads_view& plugin) : plugin(plugin) {}
  harbelt_core* get_host() override;

 private:
  ads_view& plugin;
};

// The hidden window that links dropped on the browser bar's trash can
// reach ("trashmessagetarget").
class main_wnd : public win_impl {
 public:
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
};

struct ad_drop;

// One keyword block waiting for its request's picture: the event's texts,
// its code and the low half of its time.
struct ad_block_info {
  std::string keyword;  // the event's second text
  std::string details;  // its first text
  uint8_t code = 0;
  uint32_t time_low = 0;
  static void free(ad_block_info* info) { delete info; }
};

inline int cmp_request(const uint32_t& a, const uint32_t& b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}
using pending_blocks = _map_t<ad_block_info*, uint32_t, cmp_request, &ad_block_info::free>;

// Block reasons: counter ids and the stored "Event Type".
namespace ads_reason {
constexpr uint32_t keyword = 12;
constexpr uint32_t size = 15;
}  // namespace ads_reason

class ads_view : public harbelt_std_plugin_impl,
                 public harbelt_plugin_tree_single,
                 public hb_log_impl,
                 public harbelt_plugin_cfg_provider {
 public:
  ads_view();

  // The engine's code 10001 closes the log; 35 answers 1 whatever the sheet did.
  int command(const GUID& command_set, int code, void* data, int kind) override;
  void* query_interface(const GUID& id) override;
  bool init() override;
  bool on_detach() override;
  bool on_start() override;
  bool on_stop() override;
  void on_event(host_event_record* record) override;
  bool get_info(plugin_info_record* info) override;
  const GUID* get_id() override;
  int apply_rules() override;
  int clear_rules() override;
  int open_properties(int parent) override;
  int refresh_stats() override;
  int on_menu_command(int command_id) override;
  int load_ini() override;
  int store_ini() override;

  // The one node: "Ads" with its statistics pane and menu.
  BOOL get_item_info(plugin_node node, plugin_item_info* info) override;
  BOOL create_window(plugin_window_create_info* info, HWND* out) override;

  // The log writer's table "ads_log" and node "Ads".
  void get_log_descriptors(table_descriptor** table, log_node_info** node) override;
  void get_log_columns(column_descriptor** fields, unsigned* field_count, log_column_info** columns,
                       unsigned* column_count) override;
  harbelt_data2* get_log_service() override { return get_data_engine(); }
  HINSTANCE get_resource_instance() override;

  // The settings sheet on its keywords or sizes page, and the trusted sites
  // dialog, run modally over parent; non-zero when the user ended it with OK.
  int show_keywords_sheet(HWND parent);
  int show_sizes_sheet(HWND parent);
  int show_trusted_sites(HWND parent);

  void set_config(void* object) override { config_object = object; }
  void* get_config() override { return config_object; }

  // A link dropped on the trash can: with the host's permission, the user
  // confirms the keyword, which then blocks at once and is stored.
  void take_dropped_link(const ad_drop& drop);

  // Counts one block and, when the log can be written, logs it.
  void log_block(uint32_t reason, const char* details, const char* keyword, uint32_t time_low,
                 uint32_t time_high);

  ads_settings settings;
  // The storage part the host loads and stores (codes 96, 97).
  ads_settings_storage storage{settings};
  ads_stat_view pane;
  event_descr_impl events;
  pending_blocks pending;
  main_wnd trash_target;
  // The service other plug-ins fetch (both ads identifiers).
  ads_service service{*this};

 protected:
  ~ads_view() override;

 private:
  void on_web_event(const host_event_record& record);
  // The menu toggles: flips the switch, withdraws and pushes, stores.
  int toggle(uint8_t& flag);
  void set_pane_texts();
  HMENU node_menu() override;
  HICON node_icon(int size) override;
  std_node_names names();
  void close_pane();

  void* config_object = nullptr;
  HMENU menu = nullptr;  // menu 110, whose first submenu the host shows
  _string title;  // the title names() hands out
};

// The module's one plug-in object, or null.
ads_view* current_ads_view();
