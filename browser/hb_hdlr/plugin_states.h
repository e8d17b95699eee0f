// The plug-in manager's side of the states: the block all bars share, one
// record per bar with the host it shows, the relays of the bars' changes
// and dialog requests to the active-content plug-in and the banner
// blocker, and the comparison every tick that finds what changed
// elsewhere. Used by the transfer server (through transfer_manager) and
// the plug-in object that owns both.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "ads_service.h"
#include "interfaces/active_content_int.h"
#include "log_context.h"
#include "state_conversion.h"
#include "transfer_manager.h"

class transfer_wnd;

// One bar that told its active host. (The data engine's interfaces have a
// client_record of their own, so this one lives in the manager's namespace.)
namespace wbpm {
struct client_record {
  std::string host;
  item_states states{};          // what the bar shows for the host
  state_block_entries block{};   // the bar's own block, 4-15 from the states
  bool changed = false;          // the user changed an item of the site here
  HWND window = nullptr;
};
}  // namespace wbpm
using bar_record = wbpm::client_record;

class plugin_states : public transfer_manager {
 public:
  plugin_states();

  // The plug-ins' services; null when absent. ac_held: the plug-in is
  // loaded even when it gave no service.
  void set_active_content(active_content_int2* service, bool held) {
    ac_ = service;
    ac_held_ = held;
  }
  void set_ads(ads_service* service, bool held) {
    ads_ = service;
    ads_held_ = held;
  }
  void set_server(transfer_wnd* server) { server_ = server; }

  void refresh_states() override;
  bool block_changed(HWND sender, uint32_t value, int index) override;
  bool store_block_value(HWND sender, uint32_t value, int index) override;
  void set_active_host(HWND sender, const char* host) override;
  bool client_block(HWND window, state_block_entries& block) override;
  bool ads_present() const override { return ads_held_; }
  bool ac_present() const override { return ac_held_; }
  plugin_data_transfer& sink() override { return sink_; }

  // The sink's on_data_change: the block to the plug-ins.
  bool _send_data();
  const std::vector<bar_record>& records() const { return client_list_; }
  uint32_t* block() { return sink_.data; }

 private:
  class data_sink : public plugin_data_transfer {
   public:
    explicit data_sink(plugin_states& owner) : owner_(owner) {}
    bool on_data_change() override { return owner_._send_data(); }
    bool reserved_query() override { return true; }
    void show_ad_string_props() override;
    void show_ad_size_props() override;
    void add_to_except(const char* host) override;
    void manage_ad_excepts() override;
    void show_ac_default_props() override;
    void show_site_props(const char* host) override;
    void manage_ac_excepts() override;

   private:
    plugin_states& owner_;
  };

  bar_record* find_record(HWND window);
  // The host's site entry, never made here; null without one.
  void* site_entry(const std::string& host);
  // What a bar shows for a site: the entry's states, the default
  // configuration's where the entry says "use default".
  void shown_states(void* entry, const item_states& defaults, item_states& out);
  bool refresh_plugins_states(item_states& defaults);
  void refresh_records(const item_states& defaults, bool global_change);
  void push_block();
  uint32_t* default_states();

  data_sink sink_;
  active_content_int2* ac_ = nullptr;
  bool ac_held_ = false;
  ads_service* ads_ = nullptr;
  bool ads_held_ = false;
  transfer_wnd* server_ = nullptr;
  std::vector<bar_record> client_list_;
  log_context trace_;
};
