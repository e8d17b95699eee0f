// The pane dialog both ways of the channel: the items' commands sent to the
// host, and the host's messages shown on the items.
#include <string>

#include "interfaces/browser_transfer.h"
#include "pane_bar_wnd.h"
#include "pane_items.h"

namespace {

// The state entry a check item's command sets; -1 for a link item.
int check_entry_of(int command) {
  switch (command) {
    case 1007: return 0;
    case 1015: return 1;
    case 1030: return 2;
    case 1031: return 3;
    // The options' commands map to entries 4-15: 1010 gives 5 and 1022 gives 8. Link commands give
    // -1 here.
    default: return option_state_index(command);
  }
}

// Where the entries 0-3 show; the options' items follow their place.
struct entry_item {
  int pane, item;
};
// Indexed by state entry. Entries 2 and 3 stand at items 4 and 2 because commands 1030 and 1031
// have those places in ads_items; a change of order there needs the same change here.
constexpr entry_item fixed_entry_items[4] = {{ads_pane, 0}, {ac_pane, 0}, {ads_pane, 4}, {ads_pane, 2}};

// The option name shown for entries 4-15.
int option_name_of(int index) {
  // The string ids lie in two separate runs: entry 6 gives 123 and entry 10 gives 151. The
  // fallback 0 is no option's id, so position_of answers -1 for it.
  if (index >= 4 && index <= 7) return 121 + (index - 4);
  if (index >= 8 && index <= 15) return 149 + (index - 8);
  return 0;
}

}  // namespace

bool pane_bar_wnd::item_of_entry(int index, int* pane, int* item) const {
  if (index >= 0 && index < 4) {
    *pane = fixed_entry_items[index].pane;
    *item = fixed_entry_items[index].item;
    return true;
  }
  // Item 0 of the pane is the blocking switch, so visible options start at item 1. The place
  // depends on what is hidden: with entry 4 hidden and entry 5 the first visible option, entry 5
  // is item 1. It must therefore be looked up anew after the choice changes.
  const int position = options_->position_of(option_name_of(index));
  if (position < 0) return false;
  *pane = ac_pane;
  *item = position + 1;
  return true;
}

LRESULT pane_bar_wnd::on_command(WPARAM wparam) {
  log_context::operation op(trace_, "on_command");
  const int command = LOWORD(wparam);
  const int entry = check_entry_of(command);
  // Check items leave here, so the switch below holds link commands alone.
  if (entry >= 0) {
    on_check_item(command, entry);
    return 0;
  }
  switch (command) {
    case 1002:
      trace_.trace("Ad show string props", nullptr, true);
      transfer_->show_ad_string_props();
      break;
    case 1003:
      trace_.trace("Ad show size props", nullptr, true);
      transfer_->show_ad_size_props();
      break;
    case 1004: {
      trace_.trace("Add to except", nullptr, true);
      const std::string host = current_host();
      // With no host name to act on, the command ends without a call to the transfer client.
      if (host.empty()) break;
      trace_.trace("Add to except string", host.c_str(), true);
      transfer_->add_to_except(host.c_str());
      break;
    }
    case 1006:
      trace_.trace("ad manage excepts", nullptr, true);
      transfer_->manage_ad_excepts();
      break;
    case 1013: {
      trace_.trace("This site props", nullptr, true);
      const std::string host = current_host();
      if (host.empty()) break;
      trace_.trace("This site props string", host.c_str(), true);
      transfer_->show_site_props(host.c_str());
      break;
    }
    case 1014:
      trace_.trace("ac manage excepts", nullptr, true);
      transfer_->manage_ac_excepts();
      break;
    default: break;
  }
  return 0;
}

void pane_bar_wnd::on_check_item(int command, int index) {
  int pane = 0, item = 0;
  if (!item_of_entry(index, &pane, &item)) return;
  // The side bar's own state is taken as the new value, so the control must have switched the item
  // before its command arrives. State 3 gives 2 and state 1 gives 0: a checked entry is held, and
  // sent, as 2.
  data[index] = static_cast<uint32_t>(get_item_state(side_bar_, pane, item) & item_checked);
  // The transfer client's copy is brought up to date before on_data_change is called and the
  // message is sent.
  copy_data(data, transfer_->data);
  transfer_->on_data_change();
  trace_.trace(data[index] ? "[+]" : "[-]", transfer_states[index].trace_word, true);
  const uint32_t value = data[index];
  transfer_->send_server_msg(transfer_states[index].message, &value, sizeof value);
}

bool pane_bar_wnd::on_state_message(int index, LPARAM lparam) {
  transfer_snapshot record;
  uint32_t value = 0;
  // Taken only when the record is the one this message announced.
  if (!transfer_->connection().take(lparam, &record)) return false;
  // Compared as on or off, because a click stores 2 where a record may carry 1. A record that
  // holds no readable value, or brings no change, still counts as taken.
  if (!snapshot_u32(record, &value) || (value != 0) == (data[index] != 0)) return true;
  data[index] = value;
  trace_.trace(value ? "[+]" : "[-]", transfer_states[index].trace_word, true);
  int pane = 0, item = 0;
  // A hidden option has no item to mark, but its entry in data has been set, and
  // reapply_option_states uses it once the option is shown. Nothing is sent from here, unlike in
  // on_check_item.
  if (item_of_entry(index, &pane, &item)) set_item_checked(side_bar_, pane, item, value != 0);
  return true;
}

void pane_bar_wnd::on_presence(long* flag, WPARAM wparam, const char* text) {
  trace_.trace(text, nullptr, wparam != 0);
  // Reduced to 0 or 1 before the comparison, so a wparam of 5 after one of 1 is no change and
  // causes no forced update.
  const long value = wparam != 0 ? 1 : 0;
  if (value == *flag) return;
  *flag = value;
  update_items(true);
}

bool pane_bar_wnd::channel_message(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  // Tested ahead of the channel's range, and *result keeps the 0 that process_message gave it.
  if (message == idle_search_message) {
    transfer_->search_from_idle();
    return true;
  }
  if (message < transfer_first_message || message > transfer_last_message) return false;
  log_context::operation op(trace_, "msg handler");
  *result = 0;
  switch (message) {
    case tm_refresh_browser:
      trace_.trace("Refresh WB", nullptr, true);
      browser_->refresh();
      *result = 1;
      return true;
    case tm_refresh_client:
      trace_.trace("Refresh client", nullptr, true);
      update_items(false);
      return true;
    case tm_host_closing:
      trace_.trace("Harbelt closing", nullptr, true);
      transfer_->close_section();
      return true;
    case tm_ad_plugin_load: on_presence(&ads_present_, wparam, "AD plugin load"); return true;
    case tm_ac_plugin_load: on_presence(&ac_present_, wparam, "AC plugin load"); return true;
    case tm_host_launched:
      trace_.trace("Harbelt launched", nullptr, true);
      transfer_->harbelt_search();
      return true;
    default: break;
  }
  const int index = transfer_state_index(message);
  // A number inside the range with neither a case nor a state entry is handed back, and
  // process_message passes it to the base dialog.
  if (index < 0) return false;
  *result = on_state_message(index, lparam) ? 1 : 0;
  return true;
}
