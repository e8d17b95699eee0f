// The manager's tick: what the plug-ins say now against what the bars were
// told, and the dialogs the bars ask for.
#include <cstring>

#include "plugin_states.h"
#include "transfer_wnd.h"

namespace {

bool update(uint32_t& entry, uint32_t value) {
  if (entry == value) return false;
  entry = value;
  return true;
}

}  // namespace

// Steps for the global switches and the default configuration; true when
// any of them changed.
bool plugin_states::refresh_plugins_states(item_states& defaults) {
  uint32_t* block = sink_.data;
  bool changed = false;
  if (ads_) {
    changed |= update(block[0], ads_->get_ad_block() ? 1 : 0);
    changed |= update(block[3], ads_->get_string_block() ? 1 : 0);
    changed |= update(block[2], ads_->get_size_block() ? 1 : 0);
  } else {
    changed |= update(block[0], 0);
  }
  if (ac_) {
    changed |= update(block[1], ac_->get_flag() ? 1 : 0);
    item_states now{};
    for (int item = 0; item < ac_item_count; ++item)
      now[item] = static_cast<uint32_t>(ac_->get_item_state(nullptr, item));
    if (std::memcmp(now, defaults, sizeof now) != 0) {
      std::memcpy(defaults, now, sizeof now);
      changed = true;
    }
  } else {
    changed |= update(block[1], 0);
  }
  return changed;
}

void plugin_states::refresh_records(const item_states& defaults, bool global_change) {
  if (!ac_) return;
  for (auto it = client_list_.rbegin(); it != client_list_.rend(); ++it) {
    void* entry = site_entry(it->host);
    if (!entry) continue;
    item_states shown{};
    shown_states(entry, defaults, shown);
    if (std::memcmp(shown, it->states, sizeof shown) == 0) continue;
    if (!global_change) {
      trace_.trace("push_client_to_update", nullptr, true);
      push_client_to_update(it->window);
    }
    std::memcpy(it->states, shown, sizeof shown);
    states_to_block(it->states, it->block);
  }
}

void plugin_states::push_block() {
  if (server_) server_->block().set_data(sink_.data);
}

void plugin_states::refresh_states() {
  auto& defaults = *reinterpret_cast<item_states*>(default_states());
  const bool global_change = refresh_plugins_states(defaults);
  refresh_records(defaults, global_change);
  if (global_change) update_all = true;
  if (global_change || !clients_to_update.empty()) {
    states_to_block(defaults, sink_.data);
    push_block();
  }
  // A bar's change not pushed yet goes to every bar.
  if (update_all) push_block();
}

void plugin_states::data_sink::show_ad_string_props() {
  if (owner_.ads_) owner_.ads_->open_dialog(dialog_parent());
  owner_.refresh_states();
}

void plugin_states::data_sink::show_ad_size_props() {
  if (owner_.ads_) owner_.ads_->open_sizes_dialog(dialog_parent());
  owner_.refresh_states();
}

void plugin_states::data_sink::manage_ad_excepts() {
  if (owner_.ads_) owner_.ads_->open_trusted_sites_dialog(dialog_parent());
  owner_.refresh_states();
}

void plugin_states::data_sink::add_to_except(const char* host) {
  if (owner_.ads_ && host) owner_.ads_->add_trusted_server(host);
  owner_.refresh_states();
}

void plugin_states::data_sink::show_ac_default_props() {
  if (owner_.ac_) owner_.ac_->open_properties(dialog_parent());
  owner_.refresh_states();
}

void plugin_states::data_sink::manage_ac_excepts() {
  if (owner_.ac_) owner_.ac_->open_host_list(dialog_parent());
  owner_.refresh_states();
}

void plugin_states::data_sink::show_site_props(const char* host) {
  active_content_int2* ac = owner_.ac_;
  if (ac && host) {
    void* entry = ac->find_or_create_host_config(host, false);
    if (!entry) entry = ac->find_or_create_host_config(host, true);
    if (entry) ac->open_site_dialog(dialog_parent(), entry);
  }
  owner_.refresh_states();
}
