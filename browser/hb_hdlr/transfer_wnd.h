// The transfer server inside the firewall host: the hidden window
// "transferwnd" every browser bar talks to, its list of bars, the 50 ms
// update loop and the pushes of the states to the bars. Owned by the
// plug-in manager (transfer_manager).
#pragma once

#include <cstdint>

#include <windows.h>

#include "base/module.h"
#include "browser_info_client.h"
#include "client_list.h"
#include "data_owner.h"
#include "log_context.h"
#include "transfer_channel.h"
#include "transfer_manager.h"
#include "ui/win_impl.h"

inline constexpr UINT_PTR update_timer_id = 1001;
inline constexpr UINT update_timer_period = 50;
// How long a send to a bar waits for a hung browser.
inline constexpr DWORD bar_send_timeout = 1000;

class transfer_wnd : public win_impl {
 public:
  // The section's name and the window's class and title are the channel's;
  // tests pass their own.
  explicit transfer_wnd(transfer_manager* manager, const char* section_name = transfer_section_name,
                        const char* info_section_name = window_info_section_name);
  ~transfer_wnd() override;

  bool create_window(const char* class_name = transfer_window_class,
                     const char* title = transfer_window_title);

  void start_update_loop();
  void stop_update_loop();
  bool loop_running() const { return loop_running_; }
  bool push_client_states(HWND window);
  bool push_to_clients(UINT message);
  void send_plugin_presence(bool force);
  bool send_broadcast(UINT message, WPARAM wparam, LPARAM lparam);

  // The window's copy of the block; the manager copies its own in and calls
  // on_data_change for a push.
  class state_block : public data_owner {
   public:
    explicit state_block(transfer_wnd& owner) : owner_(owner) {}
    bool on_data_change() override;
    // A push is waiting on a bar; what changes meanwhile is not in it.
    bool pushing() const { return pushing_; }
    void note_missed() { missed_ = true; }

   private:
    transfer_wnd& owner_;
    bool pushing_ = false;
    bool missed_ = false;
  };
  state_block& block() { return block_; }
  client_list& clients() { return clients_; }
  uint32_t default_states[13] = {};

  LRESULT on_destroy() override;
  LRESULT on_timer(UINT_PTR timer_id) override;
  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;

 private:
  bool read_record(LPARAM lparam, transfer_snapshot* out);
  // Each answers whether it took the record its message announced: a sender
  // writes a record that was not taken again.
  LRESULT on_connect(LPARAM lparam);
  LRESULT on_state(UINT message, int index, LPARAM lparam);
  LRESULT on_request(UINT message, LPARAM lparam);
  LRESULT on_active_host(LPARAM lparam);
  LRESULT on_disconnect(LPARAM lparam);
  LRESULT on_update_other_clients(LPARAM lparam);
  void on_data_change();
  // A send to one bar; a bar that is no longer a window is dropped with
  // its record.
  bool send_to_bar(HWND window, UINT message, const void* payload, DWORD length);
  LRESULT send_bare(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void drop_gone(HWND window);

  transfer_manager* manager_;
  state_block block_;
  shared_section section_;
  transfer_reader reader_;
  client_list clients_;
  browser_info_client info_client_;
  log_context trace_;
  bool loop_running_ = false;
};
