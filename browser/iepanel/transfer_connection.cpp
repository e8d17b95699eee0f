// A bar's connection to the transfer server: search, send, close.
#include "transfer_connection.h"

#include <cstdio>

#include "interfaces/browser_transfer.h"
#include "module_state.h"
#include "transfer_channel.h"
#include "transfer_section.h"

// Finds the transfer server's window, puts records into the shared section and sends the messages
// that announce them. search stores the window and opens the section, and send and take then work
// on what it stored, so it has to run first. The names come from one changeable set, filled with
// the defaults on first use.
transfer_names& client_transfer_names() {
  static transfer_names names = [] {
    transfer_names n{};
    std::snprintf(n.window_class, sizeof n.window_class, "%s", transfer_window_class);
    std::snprintf(n.window_title, sizeof n.window_title, "%s", transfer_window_title);
    std::snprintf(n.section, sizeof n.section, "%s", transfer_section_name);
    return n;
  }();
  return names;
}

transfer_connection::transfer_connection() : trace(module_trace()) {
  trace.set_object("ie_plugin_data_transfer");
}

transfer_connection::~transfer_connection() {
  section_.close();
}

bool transfer_connection::search() {
  const transfer_names& names = client_transfer_names();
  HWND server = FindWindowA(names.window_class, names.window_title);
  std::lock_guard<std::mutex> hold(lock_);
  // The result is stored even when it is null, so after a failed search send and server_missing
  // see that there is no server.
  server_ = server;
  if (!server || !IsWindow(server)) return false;
  const bool opened = open_transfer_section(section_, names.section);
  trace.trace_at("harbelt_search", "Open shared mem", nullptr, opened);
  // The answer concerns the window only; a section that did not open shows in the trace.
  return true;
}

bool transfer_connection::send(UINT message, const void* payload, DWORD length, DWORD timeout) {
  for (int attempt = 0; attempt < transfer_send_attempts; ++attempt) {
    HWND server;
    uint32_t tag;
    {
      std::lock_guard<std::mutex> hold(lock_);
      server = server_;
      if (!server || !IsWindow(server)) return false;
      if (length > transfer_payload_size) {
        trace.trace_at("send_server_msg", "Payload too long", nullptr, false);
        return true;
      }
      tag = process_tagger().next(message);
      // Window handles have only 32 significant bits, in 64-bit processes too, so the cast loses
      // nothing.
      const uint32_t sender = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(own_));
      if (!put_transfer_record(section_, tag, sender, payload, length)) {
        trace.trace_at("send_server_msg", "Access shared mem", nullptr, false);
        return true;
      }
    }
    // The lock is released by here. A message handled on this thread during the send may call
    // take, which would block for good on a mutex this thread still held.
    char number[16];
    std::snprintf(number, sizeof number, "0x%x", message);
    trace.trace_at("send_server_msg", "Sending message", number, true);
    bool answered = false;
    // Only a server that answered without taking the record gets another attempt, with the record
    // written again under a new tag.
    if (send_transfer_message(server, message, tag, timeout, &answered) || !answered) break;
  }
  return true;
}

void transfer_connection::close_section() {
  std::lock_guard<std::mutex> hold(lock_);
  section_.close();
}

bool transfer_connection::take(LPARAM lparam, transfer_snapshot* out) {
  std::lock_guard<std::mutex> hold(lock_);
  return reader_.take(section_, lparam, out);
}

bool transfer_connection::server_missing() {
  std::lock_guard<std::mutex> hold(lock_);
  // A stored handle can outlive its window, so the null test alone is not enough.
  return !server_ || !IsWindow(server_);
}

void transfer_connection::set_own_window(HWND window) {
  std::lock_guard<std::mutex> hold(lock_);
  own_ = window;
}

HWND transfer_connection::own_window() {
  std::lock_guard<std::mutex> hold(lock_);
  return own_;
}

void transfer_connection::set_site_window(HWND window) {
  std::lock_guard<std::mutex> hold(lock_);
  site_ = window;
}

HWND transfer_connection::site_window() {
  std::lock_guard<std::mutex> hold(lock_);
  return site_;
}
