// Cross-process log access: viewers in other processes run one select
// statement against the live database and learn when records of the tables
// they show change. Requests and registrations arrive through shared
// sections and registered messages that the host delivers on its thread;
// a server thread answers requests; changes go straight to the listeners.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "connection/database_parts.h"
#include "interfaces/log_access_protocol.h"
#include "log_access/channel_section.h"
#include "log_access/missed_notices.h"
#include "log_access/request_sections.h"
#include "log_access/request_turns.h"

class database;

// How long a request's statement may run before it is stopped and answered
// with status 0.
constexpr uint32_t request_time_limit_seconds = 2;
// The queue's whole, which the processes that wait (as the platform names
// the sender) share, and the most one of them may have queued. A process
// beyond its share, and a window whose earlier request still waits, is
// answered busy by the server before the next request it serves; a process
// with nothing queued always gets a place.
constexpr size_t max_queued_requests = 16;
constexpr size_t max_queued_per_process = 4;
// How long a listener that did not answer a change notice is passed over.
constexpr DWORD listener_rest_ms = 5000;

class log_access : public log_access_link {
 public:
  explicit log_access(database* owner) : owner(owner) {}
  ~log_access() override;

  bool start() override;
  void stop() override;
  void stop_server() override;
  bool watches_table(const char* table) override;
  uint32_t listeners_version() const override { return version.load(std::memory_order_acquire); }
  void notify_table_change(const char* table, uint32_t key, int kind) override;

  // Host callbacks: a registration or a request was written.
  void on_registration();
  void on_request();
  uint32_t listener_message() const { return listener_number; }
  // Whether the listener is passed over now, after a notice it did not answer.
  bool listener_rests(HWND window);
  uint32_t request_message() const { return request_number; }

 private:
  struct listener {
    std::string table;
    uint32_t flags = 0;
    // Passed over until rest_until (a tick count) after a send timed out;
    // what it misses meanwhile is told once it answers again.
    bool resting = false;
    DWORD rest_until = 0;
    missed_notices missed;
    // Ends the rest once its time is over; true while it lasts.
    bool rests_at(DWORD now) {
      if (resting && static_cast<int32_t>(now - rest_until) >= 0) resting = false;
      return resting;
    }
  };
  struct server_task {
    HWND window = nullptr;
    std::string statement;
    std::vector<uint8_t> payload;
  };
  // A refused request's window, to be told busy with the payload it sent.
  struct busy_answer {
    HWND window = nullptr;
    std::vector<uint8_t> payload;
  };
  void start_server();
  void process();
  void serve(const server_task& task);
  // Keeps a busy answer for a refused request. Called with the queue lock
  // held.
  void owe_busy(HWND window, std::vector<uint8_t>&& payload);
  // Tells busy the windows owed it whose own request no longer waits. The
  // server calls it between requests.
  void answer_busy();
  // Keeps the notice for each listener of the table that rests or is being
  // told what it missed, drops listeners whose window is gone and returns
  // the windows to send the notice to now.
  std::vector<HWND> keep_or_target(const char* table, uint32_t key, int kind);
  enum class notice_sent { answered, unanswered, not_written };
  // Writes the change section and sends the notice. Called with the notice
  // turn held.
  notice_sent send_change(HWND window, const char* table, uint32_t key, int kind);
  // Passes a listener over for a while and keeps the notice it did not
  // answer; false when it is no longer registered.
  bool start_resting(HWND window, const missed_notices::notice& unanswered);
  // Tells listeners whose rest is over what they missed, in key order;
  // true when one rested again. The server calls it with the notice turn
  // held.
  bool tell_missed();
  // The server's loop watches for the end of a rest.
  void ensure_server();
  // A listener came or went. Called with the listener lock held.
  void listeners_moved();

  database* owner;
  uint32_t listener_number = 0xFFFFFFFF;
  int32_t listener_registration = -1;
  channel_section listener_number_section;
  uint32_t request_number = 0xFFFFFFFF;
  int32_t request_registration = -1;
  channel_section request_number_section;
  channel_section registration_section, request_section, change_section, reply_section;
  std::thread server;
  std::atomic<int> running{0};
  HANDLE request_event = nullptr;
  HANDLE instance_mutex = nullptr;
  std::map<HWND, listener> listeners;
  std::atomic<uint32_t> version{1};  // never 0
  request_turns<server_task> requests{max_queued_per_process, max_queued_requests};
  // Windows with a request queued or being served (under the queue lock).
  std::set<HWND> waiting;
  // Windows owed a busy answer, oldest first, one entry each (under the
  // queue lock). The server gives them, so that the host's thread never
  // waits for the reply section or a client.
  std::vector<busy_answer> busy_owed;
  // Held from writing a change notice until its window answered, so that
  // a writer and the server's catching up never write over a notice not
  // yet read.
  std::mutex notice_turn;
  // Some listener has missed notices: the server looks for the end of its
  // rest.
  std::atomic<bool> notices_missed{false};
  // The tick count when the first of those rests ends.
  std::atomic<DWORD> next_tell{0};
};
