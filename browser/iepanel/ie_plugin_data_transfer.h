// The bar's transfer client: connects to the server inside the host, sends
// states, hosts and requests, and hands dialog requests to a show thread.
// Used by the band and the pane dialog.
#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "data_owner.h"
#include "idle_thread.h"
#include "transfer_connection.h"

// The message the idle thread posts to the pane dialog when the server
// window is missing; the dialog answers with search_from_idle().
inline constexpr UINT idle_search_message = WM_APP + 1;

// Dialog requests not yet sent, and whether a show thread drains them.
struct show_queue {
  struct request {
    UINT message;
    std::string payload;  // owned copy; empty for none
    bool with_payload;
  };
  std::mutex lock;
  std::deque<request> pending;
  bool thread_running = false;
};

class ie_plugin_data_transfer : public plugin_data_transfer, public idle_handler {
 public:
  // join_thread: the idle thread to join (the module's when null).
  explicit ie_plugin_data_transfer(idle_thread* join_thread = nullptr);
  ~ie_plugin_data_transfer() override;

  void harbelt_search();
  bool send_server_msg(UINT message, const void* payload, DWORD length);
  bool send_connect();
  bool send_disconnect(HWND window);
  void close_section() { connection_->close_section(); }

  bool on_data_change() override { return true; }
  void show_ad_string_props() override;
  void show_ad_size_props() override;
  void add_to_except(const char* host) override;
  void manage_ad_excepts() override;
  void show_ac_default_props() override;
  void show_site_props(const char* host) override;
  void manage_ac_excepts() override;

  void on_idle() override;
  // The pane dialog's handling of idle_search_message.
  void search_from_idle();

  void set_own_window(HWND window) { connection_->set_own_window(window); }
  void set_site_window(HWND window) { connection_->set_site_window(window); }
  transfer_connection& connection() { return *connection_; }

  // Show threads still running in this process.
  static long live_show_threads() { return show_threads_.load(); }

 private:
  void queue_request(UINT message, const char* host);
  static DWORD WINAPI show_thread(LPVOID context);
  static void send_pending(LPVOID context);

  std::shared_ptr<transfer_connection> connection_;
  std::shared_ptr<show_queue> queue_;
  std::atomic<bool> search_posted_{false};
  static inline std::atomic<long> show_threads_{0};
};
