// The server side of the channel: section, clients, states and pushes.
#include "transfer_server.h"

#include <algorithm>
#include <cstring>

#include "transfer_channel.h"
#include "transfer_section.h"

namespace {

// A bare message to a bar; a hung browser makes it fail after a while
// instead of holding the server's thread.
LRESULT send_bare(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // A send that fails or times out returns 0, just like a bar that answered 0; callers cannot tell
  // the two apart.
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wparam, lparam, SMTO_ABORTIFHUNG,
                           transfer_server_ops::server_send_timeout, &result))
    return 0;
  return static_cast<LRESULT>(result);
}

}  // namespace

transfer_server_ops::transfer_server_ops() {
  trace.set_object("transfer_server");
}

transfer_server_ops::~transfer_server_ops() {
  section_.close();
}

bool transfer_server_ops::open_section(const char* name) {
  log_context::operation op(trace, "open_section");
  const bool opened = create_transfer_section(section_, name);
  trace.trace("Opening shared memory", nullptr, opened);
  // The states are zeroed even when opening failed, so values set before this call are lost and
  // must be set again.
  std::memset(states_, 0, sizeof states_);
  return opened;
}

bool transfer_server_ops::_send_client_msg(HWND window, UINT message, const void* payload,
                                           DWORD length) {
  // The outcome is dropped and true returned in every case, so a caller cannot learn from it
  // whether the bar took the record.
  send_transfer_record(section_, window, message, 0, payload, length, server_send_timeout);
  return true;
}

bool transfer_server_ops::send_broadcast(UINT message, WPARAM wparam, LPARAM lparam) {
  log_context::operation op(trace, "send_broadcast");
  trace.trace("Send broadcast message", nullptr, true);
  bool all = true;
  // A client that fails or answers 0 only clears the result; the clients after it still get the
  // message.
  for (auto it = clients_.rbegin(); it != clients_.rend(); ++it)
    if (*it && !send_bare(*it, message, wparam, lparam)) all = false;
  return all;
}

bool transfer_server_ops::push_states(HWND window) {
  auto push_to = [this](HWND target) {
    for (int index : transfer_push_order)
      _send_client_msg(target, transfer_states[index].message, &states_[index],
                       sizeof states_[index]);
  };
  // The window need not be in the client list. A null or destroyed one means every client, here as
  // in send_plugin_presence and send_refresh.
  if (window && IsWindow(window)) {
    push_to(window);
    return true;
  }
  for (auto it = clients_.rbegin(); it != clients_.rend(); ++it)
    if (*it) push_to(*it);
  return true;
}

void transfer_server_ops::send_plugin_presence(HWND window) {
  if (window && IsWindow(window)) {
    send_bare(window, tm_ad_plugin_load, ads_plugin ? 1 : 0, 0);
    send_bare(window, tm_ac_plugin_load, ac_plugin ? 1 : 0, 0);
    return;
  }
  send_broadcast(tm_ad_plugin_load, ads_plugin ? 1 : 0, 0);
  send_broadcast(tm_ac_plugin_load, ac_plugin ? 1 : 0, 0);
}

bool transfer_server_ops::send_refresh(HWND window) {
  if (window && IsWindow(window)) return send_bare(window, tm_refresh_browser, 0, 0) != 0;
  return send_broadcast(tm_refresh_browser, 0, 0);
}

// Only stores the value; bars learn of it at the next push_states.
bool transfer_server_ops::set_state(int index, uint32_t value) {
  if (index < 0 || index >= transfer_state_count) return false;
  states_[index] = value;
  return true;
}

void transfer_server_ops::add_client(HWND window) {
  // Keeps the list free of null and of duplicates, which is why remove_client needs to erase one
  // entry only.
  if (!window || is_client(window)) return;
  // The list grows in steps of a hundred windows.
  if (clients_.size() == clients_.capacity()) clients_.reserve(clients_.capacity() + 100);
  clients_.push_back(window);
}

void transfer_server_ops::remove_client(HWND window) {
  auto found = std::find(clients_.rbegin(), clients_.rend(), window);
  // A reverse iterator's base() is one place past its element. For a window at index 1,
  // found.base() is index 2 and std::next(found).base() is index 1, the one to erase.
  if (found != clients_.rend()) clients_.erase(std::next(found).base());
}

bool transfer_server_ops::is_client(HWND window) const {
  return std::find(clients_.rbegin(), clients_.rend(), window) != clients_.rend();
}
