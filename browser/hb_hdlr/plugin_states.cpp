// The plug-in manager's records of the bars, the bars' changes and the
// hand-over of the block to the plug-ins.
#include "plugin_states.h"

#include <algorithm>
#include <cstring>

#include "transfer_wnd.h"

plugin_states::plugin_states() : sink_(*this) {
  trace_.open("hb_hdlr.log", false, true);
  trace_.set_object("wb_plugin");
  trace_.set_default_object("wb_plugin");
}

uint32_t* plugin_states::default_states() {
  static uint32_t none[ac_item_count] = {};
  return server_ ? server_->default_states : none;
}

bar_record* plugin_states::find_record(HWND window) {
  for (auto it = client_list_.rbegin(); it != client_list_.rend(); ++it)
    if (it->window == window) return &*it;
  return nullptr;
}

void* plugin_states::site_entry(const std::string& host) {
  return ac_ && !host.empty() ? ac_->find_or_create_host_config(host.c_str(), false) : nullptr;
}

void plugin_states::shown_states(void* entry, const item_states& defaults, item_states& out) {
  for (int item = 0; item < ac_item_count; ++item) {
    const int state = ac_->get_item_state(entry, item);
    out[item] = state == state_use_default ? defaults[item] : static_cast<uint32_t>(state);
  }
}

bool plugin_states::block_changed(HWND sender, uint32_t value, int index) {
  const bar_record* record = find_record(sender);
  if (record && !record->host.empty() && ac_held_) {
    if (!ac_) return false;
    if (void* entry = site_entry(record->host); entry && index >= first_item_entry) {
      // Against what the bar shows: an item using the default configuration
      // is as permitted as the default says.
      item_states shown{};
      shown_states(entry, *reinterpret_cast<const item_states*>(default_states()), shown);
      const bool permitted = shown[entry_items[index - first_item_entry]] == state_permit;
      return permitted != (value != 0);
    }
  }
  if (index < 0 || index >= transfer_state_count) return false;
  return (server_ ? server_->block().data[index] : sink_.data[index]) != value;
}

bool plugin_states::store_block_value(HWND sender, uint32_t value, int index) {
  bar_record* record = find_record(sender);
  if (record && !record->host.empty() && ac_held_) {
    if (!ac_) return false;
    if (void* entry = site_entry(record->host)) {
      // From what the site shows now: the record may be a tick behind a
      // change made elsewhere.
      bar_record copy = *record;
      item_states shown{};
      shown_states(entry, *reinterpret_cast<const item_states*>(default_states()), shown);
      std::memcpy(copy.states, shown, sizeof shown);
      states_to_block(copy.states, copy.block);
      copy.block[index] = value;
      block_to_states(copy.block, changed_index(), copy.states);
      set_changed_index(-1);
      if (std::memcmp(copy.states, shown, sizeof shown) != 0) copy.changed = true;
      *record = copy;
      return false;
    }
  }
  if (server_) server_->block().data[index] = value;
  return true;
}

void plugin_states::set_active_host(HWND sender, const char* host) {
  bar_record* record = find_record(sender);
  if (!host) {
    if (record) client_list_.erase(client_list_.begin() + (record - client_list_.data()));
    return;
  }
  if (!record) {
    if (client_list_.size() == client_list_.capacity()) client_list_.reserve(client_list_.capacity() + 100);
    bar_record added;
    added.host = host;
    added.window = sender;
    client_list_.push_back(added);
  } else {
    const bool had_site = site_entry(record->host) != nullptr;
    record->host = host;
    std::memcpy(record->block, sink_.data, sizeof record->block);
    std::memcpy(record->states, default_states(), sizeof record->states);
    if (had_site) push_client_to_update(sender);
  }
  trace_.trace("refresh is turned off\n\r", nullptr, true);
  refresh = false;
  refresh_states();
  trace_.trace("refresh is turned on\n\r", nullptr, true);
  refresh = true;
}

bool plugin_states::client_block(HWND window, state_block_entries& block) {
  const bar_record* record = find_record(window);
  if (!record || record->host.empty() || !site_entry(record->host)) return false;
  std::memcpy(block, record->block, sizeof block);
  return true;
}

bool plugin_states::_send_data() {
  log_context::operation op(trace_, "_send_data");
  trace_.trace("Sending new data to plugins", nullptr, true);
  trace_.trace("ads present", nullptr, ads_ != nullptr);
  trace_.trace("ac present", nullptr, ac_ != nullptr);
  if (ads_) {
    ads_->set_ad_block(sink_.data[0] != 0);
    ads_->set_string_block(sink_.data[3] != 0);
    ads_->set_size_block(sink_.data[2] != 0);
    ads_->commit();
  }
  if (!ac_) return true;
  ac_->set_flag(sink_.data[1] != 0 ? 1 : 0);
  uint32_t* defaults = default_states();
  block_to_states(sink_.data, changed_index(), *reinterpret_cast<item_states*>(defaults));
  set_changed_index(-1);
  for (int item = 0; item < ac_item_count; ++item)
    ac_->set_item_state(nullptr, item, static_cast<int>(defaults[item]));
  for (auto it = client_list_.rbegin(); it != client_list_.rend(); ++it) {
    void* entry = it->changed ? site_entry(it->host) : nullptr;
    if (!entry) continue;
    // Only what the user changed is written: an item that uses the default
    // configuration, or any other stored state, stays as it is.
    item_states shown{};
    shown_states(entry, *reinterpret_cast<const item_states*>(defaults), shown);
    for (int item = 0; item < ac_item_count; ++item)
      if (shown[item] != it->states[item]) ac_->set_item_state(entry, item, static_cast<int>(it->states[item]));
    // Written: a later send must not put these states over another change.
    it->changed = false;
  }
  ac_->commit();
  return true;
}
