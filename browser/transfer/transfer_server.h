// The server side of the channel, shared by the self-test's server double
// and the plug-in manager's server: the section, the client list, the state
// block and the pushes to the bars.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>

#include "base/module.h"
#include "interfaces/browser_transfer.h"
#include "log_context.h"
#include "transfer_channel.h"

class transfer_server_ops {
 public:
  // How long a send to a bar waits for a hung browser.
  static constexpr DWORD server_send_timeout = 5000;

  transfer_server_ops();
  ~transfer_server_ops();
  transfer_server_ops(const transfer_server_ops&) = delete;
  transfer_server_ops& operator=(const transfer_server_ops&) = delete;

  // Creates or opens the section and zeroes the state block; traced as
  // "Opening shared memory".
  bool open_section(const char* name);
  void close_section() { section_.close(); }
  shared_section& section() { return section_; }

  // Writes the record (sender 0, tagged) and sends the message to one bar; a
  // record a live bar did not take goes again. Nothing is sent when the
  // mutex is not had in time. Every send to a bar gives up on a hung browser
  // after server_send_timeout.
  bool _send_client_msg(HWND window, UINT message, const void* payload, DWORD length);
  // The bare message to every client, last first; the AND of the answers.
  bool send_broadcast(UINT message, WPARAM wparam, LPARAM lparam);
  // The 16 states in the push order to the window, or to every client.
  bool push_states(HWND window);
  void send_plugin_presence(HWND window);
  bool send_refresh(HWND window);

  // The record a bar's message announced (lParam its tag).
  bool take(LPARAM lparam, transfer_snapshot* out) { return reader_.take(section_, lparam, out); }

  bool set_state(int index, uint32_t value);
  uint32_t state(int index) const {
    return index >= 0 && index < transfer_state_count ? states_[index] : 0;
  }

  void add_client(HWND window);
  void remove_client(HWND window);
  bool is_client(HWND window) const;
  const std::vector<HWND>& clients() const { return clients_; }

  bool ads_plugin = false;
  bool ac_plugin = false;
  log_context trace;

 private:
  shared_section section_;
  transfer_reader reader_;
  std::vector<HWND> clients_;
  uint32_t states_[transfer_state_count] = {};
};
