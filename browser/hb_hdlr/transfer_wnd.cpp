// The transfer server's window: its creation, the update loop and the
// pushes to the bars.
#include "transfer_wnd.h"

#include <cstdio>

#include "transfer_section.h"

namespace {

// The presence last told to the bars, for the whole process.
int g_ads_told = 0;
// Both values outlive a transfer_wnd, so a new one starts from what an earlier one told;
// send_plugin_presence(true) sets them afresh.
int g_ac_told = 0;

}  // namespace

transfer_wnd::transfer_wnd(transfer_manager* manager, const char* section_name, const char* info_section_name)
    : manager_(manager), block_(*this), info_client_(info_section_name) {
  trace_.open("hb_hdlr.log", false, true);
  trace_.set_object("transfer_wnd");
  trace_.set_default_object("transfer_wnd");
  const bool opened = create_transfer_section(section_, section_name);
  trace_.trace("Opening shared memory", nullptr, opened);
  if (manager_) {
    block_.peer = &manager_->sink();
    manager_->sink().peer = &block_;
  }
}

transfer_wnd::~transfer_wnd() {
  // Comes first because on_destroy still broadcasts to the bars; the section closes once the
  // window can take no more requests.
  if (window) DestroyWindow(window);
  section_.close();
}

bool transfer_wnd::create_window(const char* class_name, const char* title) {
  WNDCLASSA existing{};
  if (!GetClassInfoA(nullptr, class_name, &existing)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = class_name;
    RegisterClassA(&wc);
  }
  const bool created = create_ex(0, RECT{0, 0, 100, 100}, title, nullptr, nullptr, class_name,
                                 WS_EX_NOACTIVATE);
  trace_.trace("Creating transfer wnd", nullptr, created);
  return created;
}

void transfer_wnd::start_update_loop() {
  trace_.trace("Start update loop", nullptr, true);
  // A start while the loop runs replaces the timer of that id and adds none.
  loop_running_ = SetTimer(window, update_timer_id, update_timer_period, nullptr) != 0;
}

void transfer_wnd::stop_update_loop() {
  trace_.trace("Stop update loop", nullptr, true);
  if (window) KillTimer(window, update_timer_id);
  loop_running_ = false;
}

void transfer_wnd::drop_gone(HWND window_gone) {
  clients_.forget(window_gone);
  if (manager_) manager_->set_active_host(window_gone, nullptr);
}

// A result of 0 can mean a bar that is gone, one that did not answer in time, or one that answered
// 0.
LRESULT transfer_wnd::send_bare(HWND target, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!IsWindow(target)) {
    drop_gone(target);
    return 0;
  }
  DWORD_PTR result = 0;
  // Without SMTO_BLOCK this thread still handles messages sent to it while it waits, so a bar's
  // request can come in the middle of a push.
  if (!SendMessageTimeoutA(target, message, wparam, lparam, SMTO_ABORTIFHUNG, bar_send_timeout, &result))
    return 0;
  return static_cast<LRESULT>(result);
}

bool transfer_wnd::send_to_bar(HWND target, UINT message, const void* payload, DWORD length) {
  if (!IsWindow(target)) {
    drop_gone(target);
    return false;
  }
  for (int attempt = 0; attempt < transfer_send_attempts; ++attempt) {
    // A new tag and a new record for each attempt: an answer of 0 means the bar could not take the
    // record, as when another writer replaced it. A bar that gave no answer is not tried again,
    // which would cost the timeout each time.
    const uint32_t tag = process_tagger().next(message);
    if (!put_transfer_record(section_, tag, 0, payload, length)) return false;
    bool answered = false;
    if (send_transfer_message(target, message, tag, bar_send_timeout, &answered) || !answered) break;
  }
  return true;
}

bool transfer_wnd::send_broadcast(UINT message, WPARAM wparam, LPARAM lparam) {
  bool all = true;
  // A copy, since a send may drop a bar or let a connect in, and either changes the list.
  const std::vector<HWND> entries = clients_.entries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (*it && !send_bare(*it, message, wparam, lparam)) all = false;
  return all;
}

bool transfer_wnd::push_client_states(HWND target) {
  // A failure here ends the push to this bar before the other twelve entries are tried.
  for (int index : {0, 3, 2, 1})
    if (!send_to_bar(target, transfer_states[index].message, &block_.data[index], sizeof(uint32_t)))
      return false;
  uint32_t own[transfer_state_count] = {};
  // own replaces entries 4-15 alone; 0-3 above come from the shared block for every bar.
  const uint32_t* entries = block_.data;
  if (manager_ && manager_->client_block(target, own)) entries = own;
  for (int index = 4; index < transfer_state_count; ++index)
    send_to_bar(target, transfer_states[index].message, &entries[index], sizeof(uint32_t));
  return true;
}

bool transfer_wnd::push_to_clients(UINT message) {
  if (!manager_ || !clients_.has_clients()) return false;
  char line[96];
  std::vector<HWND> targets;
  if (manager_->update_all) {
    targets = clients_.entries();
    std::snprintf(line, sizeof line, "[~] update all: hb_hldr->client count %d", static_cast<int>(targets.size()));
  } else {
    trace_.trace("get_clients_to_update", nullptr, true);
    targets = manager_->clients_to_update;
    std::snprintf(line, sizeof line, "[~] update some: hb_hldr->client count %d", static_cast<int>(targets.size()));
  }
  trace_.trace(line, nullptr, true);
  bool reached = false;
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if (!*it) continue;
    // Message 0 stands for the states. A bare message counts as reached also when the bar answers
    // 0 but its window exists.
    if (message == 0 ? push_client_states(*it) : send_bare(*it, message, 0, 0) != 0 || IsWindow(*it))
      reached = true;
  }
  return reached;
}

void transfer_wnd::send_plugin_presence(bool force) {
  if (!manager_) return;
  const int ads = manager_->ads_present() ? 1 : 0, ac = manager_->ac_present() ? 1 : 0;
  // Without force only a change is sent: ads going from 1 to 0 gives one broadcast of 0, and the
  // next call sends nothing.
  if (force || ads != g_ads_told) {
    send_broadcast(tm_ad_plugin_load, ads, 0);
    g_ads_told = ads;
  }
  if (force || ac != g_ac_told) {
    send_broadcast(tm_ac_plugin_load, ac, 0);
    g_ac_told = ac;
  }
}

bool transfer_wnd::state_block::on_data_change() {
  // A nested call would push inside the running push, over the same lists; it is noted and
  // answered false.
  if (pushing_) {
    missed_ = true;
    return false;
  }
  pushing_ = true;
  missed_ = false;
  owner_.on_data_change();
  pushing_ = false;
  // The bars' messages are handled while a send waits on a bar: a change
  // made then was not sent to the bars already served, and the push's end
  // cleared its flags. The next tick sends it to every bar.
  if (missed_ && owner_.manager_) owner_.manager_->update_all = true;
  missed_ = false;
  return true;
}

void transfer_wnd::on_data_change() {
  if (!manager_) return;
  push_to_clients(0);
  // The states go first, so the bars have them when the refresh comes. The lists are cleared after
  // both rounds, which share them.
  if (manager_->refresh) push_to_clients(tm_refresh_browser);
  manager_->update_all = false;
  trace_.trace("clear_clients_to_update", nullptr, true);
  manager_->clients_to_update.clear();
}

LRESULT transfer_wnd::on_destroy() {
  stop_update_loop();
  // Sent before the base class's part, while the window and the clients are still there.
  send_broadcast(tm_host_closing, 0, 0);
  return win_impl::on_destroy();
}

LRESULT transfer_wnd::on_timer(UINT_PTR timer_id) {
  if (timer_id == update_timer_id && manager_) {
    manager_->refresh_states();
    send_plugin_presence(false);
  }
  return 0;
}
