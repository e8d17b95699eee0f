// The engine's side of the cross-process log access.
#include "log_access/log_access.h"

#include <strings.h>

#include <cstring>

#include <hb_platform_ext.h>

#include "base/enter_cc.h"
#include "base/profiler.h"
#include "connection/database.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_log.h"
#include "module/engine_locks.h"
#include "module/engine_log.h"
#include "plugin_face/host_calls.h"
#include "record_sets/query.h"

namespace {

void write_u32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, sizeof value); }

void write_header(uint8_t* at, uint32_t status, uint32_t fields, const std::vector<uint8_t>& payload) {
  write_u32(at + reply_layout::status, status);
  write_u32(at + reply_layout::field_count, fields);
  write_u32(at + reply_layout::payload_length, static_cast<uint32_t>(payload.size()));
  if (!payload.empty()) std::memcpy(at + reply_layout::payload, payload.data(), payload.size());
}

HWND window_of(uint32_t handle) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(handle)); }

void registration_callback(WPARAM, LPARAM, void* context) { static_cast<log_access*>(context)->on_registration(); }
void request_callback(WPARAM, LPARAM, void* context) { static_cast<log_access*>(context)->on_request(); }

// False when the window did not answer within the time-out.
bool send_bounded(HWND window, UINT message) {
  DWORD_PTR result = 0;
  if (SendMessageTimeoutA(window, message, 0, 0, SMTO_NORMAL, 200, &result)) return true;
  return GetLastError() != ERROR_TIMEOUT;
}

}  // namespace

log_access::~log_access() {
  // The host may be gone by now: no host calls, only our own objects.
  listener_registration = request_registration = -1;
  stop();
}

bool log_access::start() {
  if (!owner || !owner->get_host() || !owner->client_registered()) return false;
  if (instance_mutex) return true;
  HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, channel_names::instance_mutex);
  if (existing) {
    // Another engine serves the channel.
    CloseHandle(existing);
    return false;
  }
  instance_mutex = CreateMutexA(nullptr, FALSE, channel_names::instance_mutex);
  request_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  harbelt_core* host = owner->get_host();
  listener_registration = register_host_callback(host, this, registration_callback, &listener_number);
  request_registration = register_host_callback(host, this, request_callback, &request_number);
  for (auto [section, name, number] : {std::tuple{&listener_number_section, channel_names::listener_number,
                                                  listener_number},
                                       std::tuple{&request_number_section, channel_names::request_number,
                                                  request_number}}) {
    if (section->create(name, number_layout::size) && section->lock(0)) {
      write_u32(section->data() + number_layout::number, number);
      section->unlock();
    }
  }
  registration_section.create(channel_names::registration, registration_layout::size);
  request_section.create(channel_names::request, request_layout::size);
  change_section.create(channel_names::change, change_layout::size);
  reply_section.create(channel_names::reply, reply_layout::size);
  return true;
}

void log_access::stop() {
  harbelt_core* host = owner ? owner->get_host() : nullptr;
  for (int32_t* id : {&listener_registration, &request_registration}) {
    if (*id != -1 && host) unregister_host_callback(host, *id);
    *id = -1;
  }
  stop_server();
  for (channel_section* s : {&listener_number_section, &request_number_section, &registration_section,
                            &request_section, &change_section, &reply_section})
    s->close();
  if (request_event) CloseHandle(request_event);
  if (instance_mutex) CloseHandle(instance_mutex);
  request_event = nullptr;
  instance_mutex = nullptr;
  __enter_cc__ hold(listener_lock());
  listeners.clear();
  listeners_moved();
}

void log_access::listeners_moved() {
  const uint32_t next = version.load(std::memory_order_relaxed) + 1;
  version.store(next == 0 ? 1 : next, std::memory_order_release);
}

void log_access::on_registration() {
  __enter_cc__ hold(listener_lock());
  if (!registration_section.lock(100)) return;
  const registration_entry read = read_registration(registration_section.data());
  write_u32(registration_section.data() + registration_layout::window, entry_taken);
  registration_section.unlock();
  // Taken already: the message of an entry read with an earlier one.
  if (read.window == entry_taken) return;
  HWND window = window_of(read.window);
  if (read.registering) {
    listener entry;
    entry.flags = read.flags;
    entry.table = read.table;
    listeners[window] = entry;
  } else {
    listeners.erase(window);
  }
  listeners_moved();
}

void log_access::on_request() {
  __enter_cc__ hold(request_queue_lock());
  if (!running) start_server();
  if (!request_section.lock(100)) return;
  request_entry read = read_request(request_section.data());
  write_u32(request_section.data() + request_layout::window, entry_taken);
  request_section.unlock();
  if (read.window == entry_taken) return;
  server_task task;
  task.window = window_of(read.window);
  task.statement = std::move(read.statement);
  task.payload = std::move(read.payload);
  // One request of a window waits at a time, a process has its share of
  // the queue and the processes take turns: one client's flood never
  // holds up the others. The process is the one the platform names as
  // the message's sender, whatever windows the request names (requests
  // it names no sender of, posted or called here, share one turn).
  const HWND window = task.window;
  if (!waiting.count(window) && requests.push(HbInSendMessageProcessId(), std::move(task))) {
    waiting.insert(window);
  } else {
    // Refused: the server tells the window. Answering may wait for a
    // client still reading the last reply, and this thread takes every
    // client's requests.
    if (!window || !IsWindow(window)) return;
    owe_busy(window, std::move(task.payload));
  }
  SetEvent(request_event);
}

void log_access::owe_busy(HWND window, std::vector<uint8_t>&& payload) {
  // One answer per window: a later refusal's payload takes the place of
  // the earlier one's.
  for (busy_answer& owed : busy_owed) {
    if (owed.window != window) continue;
    owed.payload = std::move(payload);
    return;
  }
  busy_owed.push_back(busy_answer{window, std::move(payload)});
}

void log_access::start_server() {
  stop_server();
  running = 1;
  server = std::thread([this] { process(); });
}

void log_access::stop_server() {
  running = 0;
  if (request_event) SetEvent(request_event);
  if (server.joinable()) server.join();
  __enter_cc__ hold(request_queue_lock());
  requests.clear();
  waiting.clear();
  busy_owed.clear();
}

void log_access::process() {
  PROFILE_SCOPE("ipc::process");
  DWORD previous = GetTickCount();
  while (running) {
    const DWORD now = GetTickCount();
    DWORD wait = (now - previous) / 3;
    previous = now;
    if (wait > 1000) wait = 50;
    if (wait == 0) wait = 1;
    const bool signalled = WaitForSingleObject(request_event, wait) == WAIT_OBJECT_0;
    if (!running) break;
    // A writer holding the turn is not waited for: the next round looks again.
    // Until the first rest ends there is nothing to tell.
    if (notices_missed && static_cast<int32_t>(GetTickCount() - next_tell) >= 0) {
      std::unique_lock<std::mutex> turn(notice_turn, std::try_to_lock);
      if (turn.owns_lock()) tell_missed();
    }
    answer_busy();
    server_task task;
    {
      __enter_cc__ hold(request_queue_lock());
      (void)signalled;
      if (!requests.take(task)) continue;
    }
    if (!task.window || !IsWindow(task.window)) {
      __enter_cc__ hold(request_queue_lock());
      waiting.erase(task.window);
      continue;
    }
    serve(task);
    // Drain what queued up meanwhile before waiting again.
    SetEvent(request_event);
  }
}

void log_access::serve(const server_task& task) {
  uint32_t status = reply_status::not_opened;
  harbelt_log2* records = nullptr;
  query* request = nullptr;
  if (is_single_select(task.statement.c_str())) {
    PROFILE_SCOPE("ipc::process::open_log1");
    // Unopened, read-only, without caching the table; the text came from
    // another process: restricted reading and a time limit.
    request = new query;
    request->attach(owner, task.statement.c_str(), query_flag::read_only | query_flag::no_cache);
    request->limit_outside_statement(request_time_limit_seconds);
    records = request;
  }
  if (records) {
    PROFILE_SCOPE("ipc::process::open_log2");
    if (records->set_open(1) == 0) {
      status = reply_status::no_record;
      if (records->move_first() == 0) status = reply_status::record;
    } else if (request->ran_out_of_time()) {
      write_data_log("Log access request stopped at its time limit of %u s: %s", request_time_limit_seconds,
                     task.statement.c_str());
    }
  }
  struct value {
    field_description description;
    std::vector<uint8_t> bytes;
  };
  std::vector<value> values;
  uint64_t total = reply_layout::payload + task.payload.size();
  if (status == reply_status::record) {
    PROFILE_SCOPE("ipc::process::get_values");
    int count = 0;
    records->get_field_count(&count);
    for (int i = 0; i < count; ++i) {
      value v;
      records->get_field_description(i, &v.description);
      v.bytes.resize(4096);
      uint32_t size = 4096;
      if (records->get_field_by_index(i, v.bytes.data(), &size) != 0 || size > 4096) size = 0;
      v.bytes.resize(size);
      total += reply_entry_layout::value + size;
      values.push_back(std::move(v));
    }
    if (total >= reply_layout::size) {
      status = reply_status::record_too_large;
      values.clear();
    }
  }
  {
    PROFILE_SCOPE("ipc::process::file_copy");
    if (reply_section.lock(200)) {
      // The header is always written, so a client never takes an earlier
      // reply for its own.
      uint8_t* at = reply_section.data();
      write_header(at, status, static_cast<uint32_t>(values.size()), task.payload);
      uint8_t* entry = at + reply_layout::payload + task.payload.size();
      for (const value& v : values) {
        std::memset(entry, 0, reply_entry_layout::value);
        write_u32(entry + reply_entry_layout::field_id, v.description.field_id);
        write_u32(entry + reply_entry_layout::type_code, v.description.type_code);
        if (v.description.label)
          std::strncpy(reinterpret_cast<char*>(entry + reply_entry_layout::label), v.description.label,
                       channel_capacity::label - 1);
        write_u32(entry + reply_entry_layout::value_length, static_cast<uint32_t>(v.bytes.size()));
        if (!v.bytes.empty()) std::memcpy(entry + reply_entry_layout::value, v.bytes.data(), v.bytes.size());
        entry += reply_entry_layout::value + v.bytes.size();
      }
      reply_section.unlock();
    }
  }
  if (records) {
    PROFILE_SCOPE("ipc::process::close_log");
    records->set_open(0);
    records->Release();
  }
  {
    // Answered: the window may ask again, also while it reads this reply.
    __enter_cc__ hold(request_queue_lock());
    waiting.erase(task.window);
  }
  PROFILE_SCOPE("ipc::process::SendMessageTimeout");
  send_bounded(task.window, msg_reply_ready);
}

void log_access::answer_busy() {
  std::vector<busy_answer> due;
  {
    __enter_cc__ hold(request_queue_lock());
    // A window whose own request waits is told after its reply, which it
    // would otherwise take the busy answer for.
    for (auto it = busy_owed.begin(); it != busy_owed.end();) {
      if (waiting.count(it->window)) {
        ++it;
        continue;
      }
      due.push_back(std::move(*it));
      it = busy_owed.erase(it);
    }
  }
  // Those refused meanwhile wait for the next round: a request is served
  // in between, however fast the refused ask again.
  for (const busy_answer& owed : due) {
    if (!running) return;
    if (!IsWindow(owed.window) || !reply_section.lock(200)) continue;
    write_header(reply_section.data(), reply_status::busy, 0, owed.payload);
    reply_section.unlock();
    send_bounded(owed.window, msg_reply_ready);
  }
}

bool log_access::watches_table(const char* table) {
  if (!table) return false;
  __enter_cc__ hold(listener_lock());
  for (const auto& [window, entry] : listeners) {
    // A resting listener counts too: what it misses is told later.
    if ((entry.flags & listener_flag::record_changes) && strcasecmp(entry.table.c_str(), table) == 0) return true;
  }
  return false;
}

std::vector<HWND> log_access::keep_or_target(const char* table, uint32_t key, int kind) {
  std::vector<HWND> targets;
  __enter_cc__ hold(listener_lock());
  for (auto it = listeners.begin(); it != listeners.end();) {
    const HWND window = it->first;
    listener& entry = it->second;
    const bool matches = !entry.table.empty() && strcasecmp(entry.table.c_str(), table) == 0;
    // A listener that rests, or that the server is still telling what it
    // missed, gets the notice kept: it comes after the ones it missed. A
    // resting listener always has a notice kept (the one it did not answer),
    // so the writer need not read the clock. The server drops such a
    // listener once its window is gone.
    if (!entry.missed.empty()) {
      if (matches) entry.missed.add(key, kind);
      ++it;
      continue;
    }
    if (!IsWindow(window)) {
      it = listeners.erase(it);
      listeners_moved();
      continue;
    }
    ++it;
    if (matches) targets.push_back(window);
  }
  return targets;
}

void log_access::notify_table_change(const char* table, uint32_t key, int kind) {
  PROFILE_SCOPE("ipc::notify_table_change");
  if (!table) return;
  // A hung viewer costs the writer its notice kept and nothing more: the
  // server tries it again when its rest ends and tells it what it missed.
  const std::vector<HWND> targets = keep_or_target(table, key, kind);
  if (targets.empty()) return;
  bool rested = false;
  {
    std::lock_guard<std::mutex> turn(notice_turn);
    // Sent without the listener lock. A listener that does not answer
    // within the send's time-out rests for a while: the writer would
    // otherwise wait the time-out for every record, for as long as the
    // viewer hangs.
    for (HWND window : targets) {
      if (send_change(window, table, key, kind) != notice_sent::unanswered) continue;
      // A late answer may read the section after it was written again.
      rested = start_resting(window, missed_notices::notice{key, kind}) || rested;
    }
  }
  if (rested) ensure_server();
}

bool log_access::listener_rests(HWND window) {
  __enter_cc__ hold(listener_lock());
  auto found = listeners.find(window);
  return found != listeners.end() && found->second.rests_at(GetTickCount());
}

log_access::notice_sent log_access::send_change(HWND window, const char* table, uint32_t key, int kind) {
  if (!change_section.lock(100)) return notice_sent::not_written;
  const size_t length = std::min<size_t>(std::strlen(table), channel_capacity::name - 1);
  uint8_t* at = change_section.data();
  write_u32(at + change_layout::key, key);
  write_u32(at + change_layout::kind, static_cast<uint32_t>(kind));
  write_u32(at + change_layout::name_length, static_cast<uint32_t>(length));
  std::memcpy(at + change_layout::name, table, length);
  at[change_layout::name + length] = 0;
  change_section.unlock();
  PROFILE_SCOPE("ipc::notify_table_change::SendMessageTimeout");
  return send_bounded(window, msg_record_changed) ? notice_sent::answered : notice_sent::unanswered;
}

bool log_access::start_resting(HWND window, const missed_notices::notice& unanswered) {
  __enter_cc__ hold(listener_lock());
  auto found = listeners.find(window);
  if (found == listeners.end()) return false;
  found->second.missed.add(unanswered.key, unanswered.kind);
  found->second.resting = true;
  found->second.rest_until = GetTickCount() + listener_rest_ms;
  if (!notices_missed || static_cast<int32_t>(found->second.rest_until - next_tell) < 0)
    next_tell = found->second.rest_until;
  notices_missed = true;
  return true;
}

void log_access::ensure_server() {
  __enter_cc__ hold(request_queue_lock());
  if (!running) start_server();
}

bool log_access::tell_missed() {
  bool rested = false;
  for (;;) {
    HWND window = nullptr;
    std::string table;
    missed_notices::notice next;
    {
      __enter_cc__ hold(listener_lock());
      const DWORD now = GetTickCount();
      bool any = false, any_resting = false;
      DWORD first_end = now;
      for (auto it = listeners.begin(); it != listeners.end() && !window;) {
        listener& entry = it->second;
        if (!IsWindow(it->first)) {
          it = listeners.erase(it);
          listeners_moved();
          continue;
        }
        if (!entry.missed.empty()) {
          any = true;
          if (!entry.rests_at(now)) {
            window = it->first;
            table = entry.table;
            next = entry.missed.first();
          } else if (!any_resting || static_cast<int32_t>(entry.rest_until - first_end) < 0) {
            first_end = entry.rest_until;
            any_resting = true;
          }
        }
        ++it;
      }
      notices_missed = any;
      if (!window) {
        next_tell = first_end;  // every listener with notices rests: the first to end is told first
        return rested;
      }
    }
    switch (send_change(window, table.c_str(), next.key, next.kind)) {
      case notice_sent::answered: {
        __enter_cc__ hold(listener_lock());
        if (auto found = listeners.find(window); found != listeners.end()) found->second.missed.told(next);
        break;
      }
      case notice_sent::unanswered:
        rested = start_resting(window, next) || rested;
        break;
      case notice_sent::not_written:
        return rested;  // a reader holds the section: the server tries again soon
    }
  }
}
