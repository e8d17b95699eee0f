// The grid's link to the host: the notify window, the message numbers, the
// channel's sections, registering for live notices and sending one request.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/profiler.h"
#include "grid/grid_ctrl.h"
#include "grid/host_link.h"
#include "interfaces/engine_commands.h"
#include "interfaces/log_access_protocol.h"
#include "interfaces/window_names.h"
#include "module/engine_binding.h"

namespace {

constexpr uint32_t kNone = 0xFFFFFFFF;

// The top-level windows of the last search; kept until the next one.
std::vector<HWND>& window_list() {
  static std::vector<HWND> list;
  return list;
}

BOOL CALLBACK collect_window(HWND window, LPARAM) {
  window_list().push_back(window);
  return TRUE;
}

void write_u32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

// How often a section whose entry the engine has not taken yet is looked at.
constexpr DWORD kLookAgainMs = 10;

// The section's view under its mutex, once the entry in it is taken by the
// engine or is this window's own, or once entry_wait_ms have passed: a
// write would otherwise replace another viewer's entry before the engine
// read it. The mutex is let go while it waits, and messages sent to this
// thread are handled meanwhile. Null when the mutex is not had in 100 ms.
uint8_t* lock_for_entry(shared_section& section, uint32_t window_at, uint32_t own) {
  const DWORD start = GetTickCount();
  for (;;) {
    auto* at = static_cast<uint8_t*>(section.lock(100));
    if (!at) return nullptr;
    uint32_t there = 0;
    std::memcpy(&there, at + window_at, sizeof there);
    const DWORD waited = GetTickCount() - start;
    if (there == entry_taken || there == own || waited >= entry_wait_ms) return at;
    section.unlock();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(kLookAgainMs, entry_wait_ms - waited),
                              QS_SENDMESSAGE);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // handles what was sent
  }
}

// Whether the host has the message: answered, or still to be handled once
// the time-out passed (it answers later).
bool sent_to_host(HWND host, UINT number, UINT timeout_ms) {
  DWORD_PTR result = 0;
  return SendMessageTimeoutA(host, number, 0, 0, SMTO_NORMAL, timeout_ms, &result) != 0 ||
         GetLastError() == ERROR_TIMEOUT;
}

struct shared_clock {
  bool started = false;
  DWORD last = 0;
  unsigned period = 0;
  bool due(DWORD now, DWORD period) {
    if (!started) {
      started = true;
      last = now;
      return false;
    }
    return now - last > period;
  }
};
shared_clock& host_clock() {
  static shared_clock clock;
  return clock;
}
shared_clock& send_clock() {
  static shared_clock clock;
  return clock;
}

}  // namespace

HWND find_host_window() {
  std::vector<HWND>& list = window_list();
  list.clear();
  EnumWindows(collect_window, 0);
  const size_t prefix = std::strlen(notify_window_title);
  for (HWND window : list) {
    char title[256] = {};
    GetWindowTextA(window, title, 255);
    if (std::strncmp(title, notify_window_title, prefix) == 0) return window;
  }
  list.clear();
  return nullptr;
}

uint32_t read_message_number(const char* name) {
  shared_section section;
  uint32_t number = kNone;
  if (section.open(name, number_layout::size, true) && section.lock(0)) {
    std::memcpy(&number, static_cast<const uint8_t*>(section.view) + number_layout::number, sizeof number);
    section.unlock();
  }
  section.close();
  return number;
}

HWND get_host_window() {
  HWND window = find_host_window();
  if (window && read_message_number(channel_names::request_number) == kNone) return nullptr;
  return window;
}

bool host_check_due(DWORD now, unsigned& seen) {
  shared_clock& clock = host_clock();
  if (clock.due(now, 2000)) {
    clock.last = now;
    ++clock.period;
  }
  if (seen == clock.period) return false;
  seen = clock.period;
  return true;
}

bool sql_send_due(DWORD now) { return send_clock().due(now, 500); }

void restart_sql_send_clock(DWORD now) { send_clock().last = now; }

void reset_grid_clocks() {
  host_clock() = shared_clock{};
  send_clock() = shared_clock{};
}

bool grid_ctrl::connect_host() {
  disconnect_host();
  host_window_ = get_host_window();
  if (!host_window_) return false;
  host_.registration.open(channel_names::registration, registration_layout::size, false);
  host_.sql.open(channel_names::request, request_layout::size, false);
  host_.change.open(channel_names::change, change_layout::size, false);
  host_.live.open(channel_names::reply, reply_layout::size, false);
  host_.open_logs = read_message_number(published_names::open_logs);
  host_.close_logs = read_message_number(published_names::close_logs);
  return true;
}

void grid_ctrl::disconnect_host() {
  if (host_.registered) register_live_log(false, nullptr);
  host_.registered = false;
  host_.close_all();
}

bool grid_ctrl::register_live_log(bool do_register, const char* table) {
  const size_t length = table ? std::strlen(table) : 0;
  // The section holds at most 1024 characters and their NUL.
  if (length > channel_capacity::name - 1) return false;
  const uint32_t number = read_message_number(channel_names::listener_number);
  if (number == kNone || !host_window_) return false;
  const auto own = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  uint8_t* at = lock_for_entry(host_.registration, registration_layout::window, own);
  if (!at) return false;
  write_u32(at + registration_layout::window, own);
  write_u32(at + registration_layout::flags, listener_flag::log_grid);
  at[registration_layout::registering] = do_register ? 1 : 0;
  if (table) {
    write_u32(at + registration_layout::name_length, static_cast<uint32_t>(length));
    std::memcpy(at + registration_layout::name, table, length + 1);
  }
  host_.registration.unlock();
  return sent_to_host(host_window_, number, 1500);
}

bool grid_ctrl::execute_sql_async(const char* sql, const void* echo, int length) {
  PROFILE_SCOPE("grid_ctrl::execute_sql_async");
  if (!window || !sql || !echo || length <= 0 || static_cast<uint32_t>(length) > channel_capacity::payload)
    return false;
  const size_t sql_length = std::strlen(sql);
  if (sql_length > channel_capacity::statement - 1) return false;
  const uint32_t number = read_message_number(channel_names::request_number);
  if (number == kNone || !host_window_) return false;
  const auto own = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  uint8_t* at = lock_for_entry(host_.sql, request_layout::window, own);
  if (!at) return false;
  write_u32(at + request_layout::window, own);
  write_u32(at + request_layout::statement_length, static_cast<uint32_t>(sql_length));
  std::memcpy(at + request_layout::statement, sql, sql_length + 1);
  write_u32(at + request_layout::payload_length, static_cast<uint32_t>(length));
  std::memcpy(at + request_layout::payload, echo, static_cast<size_t>(length));
  host_.sql.unlock();
  PROFILE_SCOPE("grid_ctrl::execute_sql_async::SendMessageTimeout");
  return sent_to_host(host_window_, number, 200);
}
