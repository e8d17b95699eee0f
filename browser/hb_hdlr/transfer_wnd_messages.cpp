// The transfer server's messages from the bars: connects, state changes,
// dialog requests, active hosts and disconnects.
#include <cstring>

#include "transfer_peers.h"
#include "transfer_wnd.h"

namespace {

HWND window_of(uint32_t value) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(value)); }

struct request_row {
  UINT message;
  const char* trace_word;
  bool takes_host;
};
constexpr request_row requests[] = {
    {tm_add_to_except, "Add to except", true},
    {tm_ad_string_props, "Ad show string props", false},
    {tm_ad_size_props, "Ad show size props", false},
    {tm_ad_manage_excepts, "ad manage excepts", false},
    {tm_ac_default_props, "ac show default props", false},
    {tm_site_props, "This site props string", true},
    {tm_ac_manage_excepts, "ac manage excepts", false},
};

}  // namespace

bool transfer_wnd::read_record(LPARAM lparam, transfer_snapshot* out) {
  return reader_.take(section_, lparam, out);
}

LRESULT transfer_wnd::on_connect(LPARAM lparam) {
  transfer_snapshot record;
  const bool taken = read_record(lparam, &record);
  // Only a bar's pane dialog connects; any other window is not listened to.
  if (taken && is_bar_dialog(window_of(record.sender)) &&
      !clients_.is_client(window_of(record.sender))) {
    const HWND sender = window_of(record.sender);
    trace_.trace("Client connected\n\r", nullptr, true);
    clients_.add_client(sender);
    if (clients_.has_clients() && manager_) {
      stop_update_loop();
      trace_.trace("push_client_to_update", nullptr, true);
      manager_->push_client_to_update(sender);
      uint32_t site = 0;
      if (snapshot_u32(record, &site) && IsWindow(window_of(site))) set_dialog_parent(window_of(site));
      trace_.trace("refresh is turned off\n\r", nullptr, true);
      manager_->refresh = false;
      manager_->refresh_states();
      trace_.trace("refresh is turned on\n\r", nullptr, true);
      manager_->refresh = true;
      start_update_loop();
    } else {
      stop_update_loop();
    }
  }
  send_plugin_presence(true);
  return taken;
}

LRESULT transfer_wnd::on_state(UINT message, int index, LPARAM lparam) {
  transfer_snapshot record;
  uint32_t value = 0;
  if (!manager_ || !read_record(lparam, &record)) return 0;
  if (!clients_.is_client(window_of(record.sender)) || !snapshot_u32(record, &value)) return 1;
  // Set once the record is taken, so that a refused record changes nothing.
  if (index != 0) set_changed_index(index);
  const HWND sender = window_of(record.sender);
  if (!manager_->block_changed(sender, value, index)) return 1;
  const char* word = transfer_states[index].trace_word;
  if (index < 4) {
    block_.data[index] = value;
    trace_.trace(word, nullptr, value != 0);
    manager_->update_all = true;
  } else {
    trace_.trace(word, nullptr, value != 0);
    if (manager_->store_block_value(sender, value, index)) manager_->update_all = true;
  }
  if (block_.pushing()) block_.note_missed();
  manager_->sink().set_data(block_.data);
  return 1;
}

LRESULT transfer_wnd::on_request(UINT message, LPARAM lparam) {
  transfer_snapshot record;
  if (!manager_ || !read_record(lparam, &record)) return 0;
  if (!clients_.is_client(window_of(record.sender))) return 1;
  const request_row* row = nullptr;
  for (const request_row& r : requests)
    if (r.message == message) row = &r;
  const char* host = nullptr;
  if (row->takes_host && (!snapshot_text(record, &host) || !is_valid_host(host))) return 1;
  trace_.trace(row->trace_word, host, true);
  if (message != tm_add_to_except && IsWindow(window_of(record.sender)))
    set_dialog_parent(window_of(record.sender));
  plugin_data_transfer& sink = manager_->sink();
  switch (message) {
    case tm_add_to_except: sink.add_to_except(host); break;
    case tm_ad_string_props: sink.show_ad_string_props(); break;
    case tm_ad_size_props: sink.show_ad_size_props(); break;
    case tm_ad_manage_excepts: sink.manage_ad_excepts(); break;
    case tm_ac_default_props: sink.show_ac_default_props(); break;
    case tm_site_props: sink.show_site_props(host); break;
    case tm_ac_manage_excepts: sink.manage_ac_excepts(); break;
  }
  return 1;
}

LRESULT transfer_wnd::on_active_host(LPARAM lparam) {
  transfer_snapshot record;
  const char* host = nullptr;
  if (!manager_ || !read_record(lparam, &record)) return 0;
  if (!clients_.is_client(window_of(record.sender)) || !snapshot_text(record, &host) ||
      !is_valid_host(host))
    return 1;
  stop_update_loop();
  trace_.trace("Set active host", host, true);
  manager_->set_active_host(window_of(record.sender), host);
  start_update_loop();
  return 1;
}

LRESULT transfer_wnd::on_disconnect(LPARAM lparam) {
  transfer_snapshot record;
  const bool taken = read_record(lparam, &record);
  if (taken && clients_.is_client(window_of(record.sender))) {
    trace_.trace("Client disconnected\n\r", nullptr, true);
    clients_.remove_client(window_of(record.sender));
    if (manager_) manager_->set_active_host(window_of(record.sender), nullptr);
  }
  if (!clients_.has_clients()) stop_update_loop();
  return taken;
}

LRESULT transfer_wnd::on_update_other_clients(LPARAM lparam) {
  transfer_snapshot record;
  if (!manager_ || !read_record(lparam, &record)) return 0;
  if (clients_.is_client(window_of(record.sender))) {
    trace_.trace("Update other clients", nullptr, true);
    manager_->update_all = true;
    block_.on_data_change();
    manager_->update_all = false;
  }
  return 1;
}

LRESULT transfer_wnd::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  log_context::operation op(trace_, "message handler");
  const int index = transfer_state_index(message);
  if (index >= 0) return on_state(message, index, lparam);
  switch (message) {
    case tm_connect: return on_connect(lparam);
    case tm_add_to_except:
    case tm_ad_string_props:
    case tm_ad_size_props:
    case tm_ad_manage_excepts:
    case tm_ac_default_props:
    case tm_site_props:
    case tm_ac_manage_excepts: return on_request(message, lparam);
    case tm_active_host: return on_active_host(lparam);
    case tm_disconnect: return on_disconnect(lparam);
    case tm_update_other_clients: return on_update_other_clients(lparam);
    case window_info_request: return info_client_.on_request(lparam) ? 1 : 0;
  }
  return win_impl::process_message(message, wparam, lparam);
}
