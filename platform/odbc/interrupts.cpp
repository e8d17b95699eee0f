// Ending a running statement: SQLCancel from another thread and the query
// time-out, seen by SQLite's progress handler while the statement steps; for
// restricted statements also a deadline watch that interrupts from outside
// and a bound on what their results hold.
#include <algorithm>
#include <condition_variable>
#include <list>
#include <thread>

#include "driver.h"

namespace hb::odbc {
namespace {

// What the rows a restricted statement reads may hold in the driver.
constexpr size_t kRestrictedResultBytes = 16u << 20;

thread_local step_scope* stepping = nullptr;

// The bytes of the result a restricted statement has read on this thread,
// counted as its rows arrive.
struct result_tally {
  const stmt_handle* stmt = nullptr;
  size_t rows = 0;
  size_t bytes = 0;
  bool over = false;
};
thread_local result_tally tally;

bool over_result_budget(const stmt_handle* s) {
  if (tally.stmt != s) tally = result_tally{s};
  for (; tally.rows < s->rows.size(); ++tally.rows)
    for (const cell_value& v : s->rows[tally.rows]) tally.bytes += sizeof v + v.bytes.size();
  tally.over = tally.over || tally.bytes + s->keys.size() * sizeof(sqlite3_int64) > kRestrictedResultBytes;
  return tally.over;
}

// A step may take long without reaching a progress check (a few operations
// on large values): one thread per process interrupts the connection of a
// restricted statement that steps past its deadline. The connection is the
// statement's own kind: nothing else steps on it meanwhile.
class deadline_watch {
 public:
  ~deadline_watch() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }
  void arm(const step_scope* scope, sqlite3* conn, clock_type::time_point deadline) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
      armed_.push_back({scope, conn, deadline, false});
    }
    wake_.notify_all();
  }
  // Whether the watch interrupted the scope's connection; afterwards it
  // never touches it again.
  bool disarm(const step_scope* scope) {
    std::lock_guard<std::mutex> guard(lock_);
    for (auto it = armed_.begin(); it != armed_.end(); ++it) {
      if (it->scope != scope) continue;
      const bool fired = it->fired;
      armed_.erase(it);
      return fired;
    }
    return false;
  }
  bool fired(const step_scope* scope) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const entry& e : armed_)
      if (e.scope == scope) return e.fired;
    return false;
  }

 private:
  struct entry {
    const step_scope* scope;
    sqlite3* conn;
    clock_type::time_point deadline;
    bool fired;
  };
  void run() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!stopping_) {
      auto next = clock_type::time_point::max();
      const auto now = clock_type::now();
      for (entry& e : armed_) {
        if (e.fired) continue;
        if (now >= e.deadline) {
          e.fired = true;
          sqlite3_interrupt(e.conn);
        } else {
          next = std::min(next, e.deadline);
        }
      }
      if (next == clock_type::time_point::max()) wake_.wait(guard);
      else wake_.wait_until(guard, next);
    }
  }
  std::mutex lock_;
  std::condition_variable wake_;
  std::list<entry> armed_;
  bool stopping_ = false;
  std::thread thread_;
};

deadline_watch watch;

bool watched(const step_scope* scope) {
  const stmt_handle* s = scope->stmt;
  return scope->interruptible && s->restricted && s->has_deadline && s->conn;
}

}  // namespace

step_scope::step_scope(stmt_handle* s, bool can_interrupt)
    : stmt(s), interruptible(can_interrupt), outer(stepping) {
  stepping = this;
  if (watched(this)) watch.arm(this, s->conn, s->deadline);
}

step_scope::~step_scope() {
  stepping = outer;
  if (watched(this) && watch.disarm(this)) stmt->timed_out = true;
}

stmt_handle* stepping_statement() { return stepping ? stepping->stmt : nullptr; }

int interrupt_check(void*) {
  const step_scope* now = stepping;
  if (!now || !now->interruptible) return 0;
  stmt_handle* s = now->stmt;
  if (s->cancel_requested.load(std::memory_order_relaxed)) return 1;
  if (s->has_deadline && clock_type::now() >= s->deadline) {
    s->timed_out = true;
    return 1;
  }
  if (s->restricted && over_result_budget(s)) return 1;
  return 0;
}

void arm_statement(stmt_handle* s) {
  s->cancel_requested = false;
  s->timed_out = false;
  s->has_deadline = s->query_timeout > 0;
  if (s->has_deadline) s->deadline = clock_type::now() + std::chrono::seconds(s->query_timeout);
  if (tally.stmt == s) tally = result_tally{};
}

SQLRETURN interrupted_error(stmt_handle* s) {
  // Asked while still stepping: the watch may have ended it.
  for (const step_scope* scope = stepping; scope && !s->timed_out; scope = scope->outer)
    if (scope->stmt == s && watched(scope) && watch.fired(scope)) s->timed_out = true;
  if (s->timed_out) return s->diag.add("HYT00", 0, "Timeout expired");
  if (tally.stmt == s && tally.over) return s->diag.add("HY001", 0, "Memory allocation error");
  return s->diag.add("HY008", 0, "Operation canceled");
}

SQLRETURN step_error(stmt_handle* s, sqlite3* db, int rc) {
  if ((rc & 0xff) == SQLITE_INTERRUPT) return interrupted_error(s);
  return sqlite_error(s->diag, db, rc);
}

}  // namespace hb::odbc
