// A log viewer's end of the log-access channel for the engine's tests and
// benchmarks.
#include "log_access_viewer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "hb_helper_waits.h"
#include "interfaces/log_access_protocol.h"
#include "interfaces/window_names.h"

namespace enginetest {

namespace {

// Plays the viewer's side of a channel made of shared sections and window messages. A request or
// registration is written under its section's lock, the lock is given back, and a message to the
// notify window tells the host to look. Answers come back as messages to the viewer's own window,
// whose procedure only counts replies and collects change keys in static members. The order for a
// test is open, expect, then the send, then wait_for, and read_reply last.
void put(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }
// Copies byte by byte, so the offset in the section need not be aligned for a 32-bit read.
uint32_t get(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A NUL-terminated text of at most capacity bytes at offset, never beyond
// the section.
std::string text_at(const channel_section& section, size_t offset, size_t capacity) {
  if (offset >= section.size) return {};
  const char* at = reinterpret_cast<const char*>(section.data() + offset);
  return std::string(at, strnlen(at, std::min<size_t>(capacity, section.size - offset)));
}

constexpr char window_class[] = "log_access_viewer";

}  // namespace

// These are static because the window procedure is given no object; that is why a process can have
// only one viewer.
size_t log_access_viewer::replies_ = 0;
log_access_viewer* log_access_viewer::current_ = nullptr;
std::vector<uint32_t> log_access_viewer::change_keys_;

LRESULT CALLBACK log_access_viewer::window_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == msg_reply_ready) {
    ++replies_;
    return 0;
  }
  if (message == msg_record_changed) {
    // The change is read inside the handler, before the sender is released. A key of 0 is stored
    // when no viewer is current or the section could not be locked, so the count grows with each
    // notice either way.
    change_keys_.push_back(current_ ? current_->read_change().key : 0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, wparam, lparam);
}

log_access_viewer::~log_access_viewer() {
  if (current_ == this) current_ = nullptr;
  if (self_) DestroyWindow(self_);
}

bool log_access_viewer::open() {
  // On a repeated open the class exists already; the second registration fails without harm and
  // its result is not looked at.
  WNDCLASSA wc{};
  wc.lpfnWndProc = window_proc;
  wc.lpszClassName = window_class;
  RegisterClassA(&wc);
  // A window left by an earlier open that returned false is used again.
  if (!self_)
    self_ = CreateWindowExA(0, window_class, log_data_grid_title, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  notify_ = FindWindowA(nullptr, notify_window_title);
  listener_number_ = read_message_number(channel_names::listener_number);
  request_number_ = read_message_number(channel_names::request_number);
  if (!self_ || !notify_ || listener_number_ < 0 || request_number_ < 0) return false;
  // The counters start over here, but the marks taken by expect do not, so expect belongs after a
  // successful open.
  current_ = this;
  change_keys_.clear();
  replies_ = 0;
  registration_.open(channel_names::registration, registration_layout::size, false);
  requests_.open(channel_names::request, request_layout::size, false);
  change_.open(channel_names::change, change_layout::size, false);
  reply_.open(channel_names::reply, reply_layout::size, false);
  return true;
}

void log_access_viewer::register_table(const std::string& table, DWORD send_timeout) {
  if (registration_.lock(100)) {
    uint8_t* r = registration_.data();
    // One byte is held back for the NUL written below; a longer table name is cut.
    const size_t length = std::min<size_t>(table.size(), channel_capacity::name - 1);
    // Window handles carry only 32 significant bits, also in a 64-bit process, so the cast loses
    // nothing.
    put(r + registration_layout::window, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(self_)));
    put(r + registration_layout::flags, listener_flag::log_grid);
    r[registration_layout::registering] = 1;
    put(r + registration_layout::name_length, static_cast<uint32_t>(length));
    std::memcpy(r + registration_layout::name, table.data(), length);
    r[registration_layout::name + length] = 0;
    registration_.unlock();
  }
  DWORD_PTR result = 0;
  // Sent after the unlock, so a receiver that locks the section is not blocked by this thread
  // waiting in the send.
  SendMessageTimeoutA(notify_, static_cast<UINT>(listener_number_), 0, 0, SMTO_NORMAL, send_timeout, &result);
}

bool log_access_viewer::wait_for(UINT message) {
  // Compares counts instead of waiting for a new message: with 2 replies at expect, one that
  // arrives during the send makes 3, and the wait ends at once. A message number other than
  // msg_reply_ready waits for a change notice.
  if (message == msg_reply_ready) return pump_until([this] { return replies_ > replies_at_expect_; });
  return pump_until([this] { return change_keys_.size() > changes_at_expect_; });
}

bool log_access_viewer::pump_until(const std::function<bool()>& done) {
  // Real time: the deadline holds while a test drives the virtual clock.
  // done() may look at another thread's work, so it is asked every 50 ms.
  const auto end = hbtest::deadline_in(20000);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    MSG msg;
    if (hbtest::get_message_before(msg, std::min(end, hbtest::deadline_in(50)))) DispatchMessageA(&msg);
  }
  return true;
}

void log_access_viewer::send_request(const viewer_request& request, DWORD send_timeout, HWND from) {
  if (requests_.lock(100)) {
    uint8_t* q = requests_.data();
    // Clearing the section removes the previous request and supplies the NUL after the statement,
    // which is cut to leave room for it.
    std::memset(q, 0, request_layout::size);
    put(q + request_layout::window, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(from ? from : self_)));
    if (request.unterminated) {
      // The statement length stays 0 in this case; only the text field is filled.
      std::memset(q + request_layout::statement, 'x', channel_capacity::statement);
    } else {
      const size_t length = std::min<size_t>(request.statement.size(), channel_capacity::statement - 1);
      put(q + request_layout::statement_length, static_cast<uint32_t>(length));
      std::memcpy(q + request_layout::statement, request.statement.data(), length);
    }
    // The claimed length goes out as given, while the copy below is bounded by the field, so a
    // test can claim more than it sends.
    put(q + request_layout::payload_length, request.payload_length);
    std::memcpy(q + request_layout::payload, request.payload.data(),
                std::min<size_t>(request.payload.size(), channel_capacity::payload));
    requests_.unlock();
  }
  DWORD_PTR result = 0;
  SendMessageTimeoutA(notify_, static_cast<UINT>(request_number_), 0, 0, SMTO_NORMAL, send_timeout, &result);
}

void log_access_viewer::spoil_reply() {
  if (!reply_.lock(100)) return;
  std::memset(reply_.data(), 0xEE, 64);
  reply_.unlock();
}

viewer_reply log_access_viewer::read_reply() {
  viewer_reply out;
  // A reply section that cannot be locked gives the default reply, with every number 0 and the
  // texts empty.
  if (!reply_.lock(100)) return out;
  const uint8_t* a = reply_.data();
  out.status = get(a + reply_layout::status);
  out.field_count = get(a + reply_layout::field_count);
  out.payload_length = get(a + reply_layout::payload_length);
  // Only the copied text is cut to the field's size; payload_length keeps the number the engine
  // wrote.
  const size_t payload = std::min<size_t>(out.payload_length, channel_capacity::payload);
  out.payload.assign(reinterpret_cast<const char*>(a + reply_layout::payload), payload);
  // The entries begin right behind the payload bytes, so the first label moves with the payload's
  // length: 10 bytes of payload put it 10 bytes further on.
  if (out.status == reply_status::record && out.field_count > 0)
    out.first_label = text_at(reply_, reply_layout::payload + payload + reply_entry_layout::label,
                              channel_capacity::label);
  reply_.unlock();
  return out;
}

viewer_change log_access_viewer::read_change() {
  viewer_change out;
  if (!change_.lock(100)) return out;
  const uint8_t* c = change_.data();
  out.key = get(c + change_layout::key);
  out.kind = get(c + change_layout::kind);
  out.name_length = get(c + change_layout::name_length);
  out.table = text_at(change_, change_layout::name, channel_capacity::name);
  change_.unlock();
  return out;
}

}  // namespace enginetest
