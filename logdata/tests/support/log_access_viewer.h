// A log viewer's end of the log-access channel, as the engine's tests and
// benchmarks play it in a second process: a window titled as the log grid,
// the engine's sections opened, registrations and requests written and
// sent to the host's notify window, and the engine's answers awaited. One
// viewer per process.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "log_access/channel_section.h"

namespace enginetest {

// A request as the viewer writes it.
struct viewer_request {
  std::string statement;
  // The statement field filled to its end without a terminating NUL.
  bool unterminated = false;
  std::string payload;
  // The payload length the viewer claims, whatever the payload holds.
  uint32_t payload_length = 0;
};

struct viewer_reply {
  uint32_t status = 0;
  uint32_t field_count = 0;
  uint32_t payload_length = 0;
  std::string payload;      // as much of it as the section can hold
  std::string first_label;  // the first field's label when a record came
};

struct viewer_change {
  uint32_t key = 0;
  uint32_t kind = 0;
  uint32_t name_length = 0;
  std::string table;
};

class log_access_viewer {
 public:
  log_access_viewer() = default;
  ~log_access_viewer();
  log_access_viewer(const log_access_viewer&) = delete;
  log_access_viewer& operator=(const log_access_viewer&) = delete;

  // Creates the viewer's window, finds the notify window and the engine's
  // message numbers and opens its sections; false when no engine serves,
  // or another viewer held the numbers' section at that moment (a viewer
  // reads them without waiting). It may be called again then.
  bool open();
  // Registers the window for changes of table, as the log grid does; the
  // send waits up to send_timeout ms for the host.
  void register_table(const std::string& table, DWORD send_timeout);
  // Forgets the engine's last message: called before whatever provokes the
  // next one, since an answer may come while its cause is still being sent.
  void expect() {
    replies_at_expect_ = replies_;
    changes_at_expect_ = change_keys_.size();
  }
  // Pumps until the engine's message arrives; false after 20 s.
  bool wait_for(UINT message);
  // Pumps until done() holds; false after 20 s.
  bool pump_until(const std::function<bool()>& done);
  // The keys of every change notice so far, read while the engine waited
  // for the notice to be handled.
  const std::vector<uint32_t>& change_keys() const { return change_keys_; }
  // Writes the request and sends it (after expect); the reply is awaited
  // with wait_for. A request for another window of the process (from) is
  // answered to that window.
  void send_request(const viewer_request& request, DWORD send_timeout, HWND from = nullptr);
  // Fills the head of the reply section, so that an earlier reply never
  // passes for the next one.
  void spoil_reply();
  viewer_reply read_reply();
  viewer_change read_change();

 private:
  static LRESULT CALLBACK window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static size_t replies_;
  static log_access_viewer* current_;
  static std::vector<uint32_t> change_keys_;

  size_t replies_at_expect_ = 0;
  size_t changes_at_expect_ = 0;
  HWND self_ = nullptr;
  HWND notify_ = nullptr;
  int64_t listener_number_ = -1;
  int64_t request_number_ = -1;
  channel_section registration_, requests_, change_, reply_;
};

}  // namespace enginetest
