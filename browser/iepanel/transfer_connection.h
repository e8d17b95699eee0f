// A bar's connection to the transfer server: the server window, the opened
// section and the bar's own window, behind one lock. The client and its
// show thread share it, so a show thread never reaches a destroyed client.
#pragma once

#include <cstdint>
#include <mutex>

#include <windows.h>

#include "base/module.h"
#include "log_context.h"
#include "transfer_channel.h"
#include "transfer_record_io.h"

// The names the client looks for; the self-test replaces them before any bar
// connects.
struct transfer_names {
  char window_class[64];
  char window_title[64];
  char section[64];
};
transfer_names& client_transfer_names();

class transfer_connection {
 public:
  // How long a send from the browser's user-interface thread waits for a
  // hung server.
  static constexpr DWORD ui_send_timeout = 5000;

  transfer_connection();
  ~transfer_connection();
  transfer_connection(const transfer_connection&) = delete;
  transfer_connection& operator=(const transfer_connection&) = delete;

  // Finds the server window and opens the section ("Open shared mem").
  // False when there is no server window.
  bool search();
  // Writes the tagged record and sends the message; a record a live server
  // did not take goes again. timeout 0 waits for the answer without limit.
  // False only when no server window exists.
  bool send(UINT message, const void* payload, DWORD length, DWORD timeout);
  void close_section();
  bool server_missing();
  // The record a server's message announced (lParam its tag), read under
  // the mutex; false on time-out, without a section or for another record.
  bool take(LPARAM lparam, transfer_snapshot* out);

  void set_own_window(HWND window);
  HWND own_window();
  void set_site_window(HWND window);
  HWND site_window();

  log_context trace;

 private:
  std::mutex lock_;  // guards all below; never held across a send
  shared_section section_;
  transfer_reader reader_;
  HWND server_ = nullptr;
  HWND own_ = nullptr;
  HWND site_ = nullptr;
};
