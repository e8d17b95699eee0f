// Commits: each statement by itself (SafeTransactions=1), held-back changes
// committed in groups (SafeTransactions=0), and explicit transactions in
// manual-commit mode (SQL_AUTOCOMMIT off, then SQLEndTran).
#include <time.h>

#include <algorithm>

#include "driver.h"

namespace hb::odbc {
namespace {

bool lazy(const dbc_handle* dbc) {
  return !dbc->options.safe_transactions && dbc->autocommit;
}

int run(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Commits the group once it is lazy_age old; a failed commit is tried again
// one age later.
void committer_loop(dbc_handle* dbc) {
  std::unique_lock<std::mutex> guard(dbc->lock);
  while (!dbc->committer_stop) {
    if (!dbc->group_open) {
      dbc->committer_wake.wait(guard);
      continue;
    }
    const clock_type::time_point due = dbc->group_start + dbc->lazy_age;
    if (clock_type::now() < due) {
      dbc->committer_wake.wait_until(guard, due);
      continue;
    }
    if (!commit_group_locked(dbc, nullptr)) dbc->group_start = clock_type::now();
  }
}

// A program that ends without disconnecting still has its held-back changes
// committed (a killed one loses them: that is the lazy writer's bargain).
struct connection_list {
  std::mutex lock;
  std::vector<dbc_handle*> list;
  ~connection_list() {
    std::lock_guard<std::mutex> guard(lock);
    for (dbc_handle* dbc : list) {
      if (!dbc->lock.try_lock()) continue;  // busy in another thread: it goes on without us
      commit_group_locked(dbc, nullptr);
      dbc->lock.unlock();
    }
  }
};
connection_list open_connections;

}  // namespace

clock_type::time_point coarse_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return clock_type::time_point(std::chrono::seconds(ts.tv_sec) +
                                std::chrono::nanoseconds(ts.tv_nsec));
}

void start_committer(dbc_handle* dbc) {
  {
    std::lock_guard<std::mutex> guard(open_connections.lock);
    open_connections.list.push_back(dbc);
  }
  if (dbc->options.safe_transactions) return;
  dbc->committer_stop = false;
  dbc->committer = std::thread(committer_loop, dbc);
}

void stop_committer(dbc_handle* dbc) {
  {
    std::lock_guard<std::mutex> guard(open_connections.lock);
    auto& list = open_connections.list;
    list.erase(std::remove(list.begin(), list.end(), dbc), list.end());
  }
  if (!dbc->committer.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(dbc->lock);
    dbc->committer_stop = true;
  }
  dbc->committer_wake.notify_all();
  dbc->committer.join();
}

bool commit_group_locked(dbc_handle* dbc, diag_list* d) {
  if (!dbc->group_open) return true;
  const int rc = run(dbc->db, "COMMIT");
  if (rc != SQLITE_OK) {
    if (d) sqlite_error(*d, dbc->db, rc);
    // An I/O error may have rolled the group back: then nothing is open.
    if (sqlite3_get_autocommit(dbc->db)) dbc->group_open = false;
    return false;
  }
  dbc->group_open = false;
  if (const HB_COMMIT_WATCH& watch = dbc->commit_watch; watch.committed)
    watch.committed(watch.context, sqlite3_total_changes64(dbc->db));
  return true;
}

void commit_group(dbc_handle* dbc) {
  if (!dbc->group_open.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(dbc->lock);
  commit_group_locked(dbc, nullptr);
}

void commit_held_back(dbc_handle* dbc, bool own) {
  std::lock_guard<std::mutex> guard(open_connections.lock);
  for (dbc_handle* other : open_connections.list)
    if ((own || other != dbc) && other->group_open.load(std::memory_order_acquire) && other->path == dbc->path)
      commit_group(other);
}

SQLRETURN begin_change_locked(dbc_handle* dbc, diag_list& d, bool alone, bool& interruptible) {
  sqlite3* db = dbc->db;
  if (!dbc->autocommit) {
    // The caller's transaction may hold earlier changes: a change in it runs
    // to its end rather than take them down with it.
    interruptible = false;
    if (sqlite3_get_autocommit(db)) {
      if (int rc = run(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return sqlite_error(d, db, rc);
    }
    return SQL_SUCCESS;
  }
  if (!lazy(dbc)) {
    interruptible = true;
    return SQL_SUCCESS;
  }
  const clock_type::time_point now = coarse_now();
  if (dbc->group_open && (alone || now - dbc->group_start >= dbc->lazy_age)) commit_group_locked(dbc, nullptr);
  interruptible = !dbc->group_open;
  if (!dbc->group_open) dbc->group_start = now;
  if (sqlite3_get_autocommit(db)) {
    if (int rc = run(db, "BEGIN IMMEDIATE"); rc != SQLITE_OK) return sqlite_error(d, db, rc);
  }
  return SQL_SUCCESS;
}

void end_change_locked(dbc_handle* dbc) {
  if (!dbc->autocommit) {
    dbc->manual_changes = true;
    return;
  }
  if (!lazy(dbc)) return;
  // An error that rolled the transaction back took the group with it.
  if (sqlite3_get_autocommit(dbc->db)) {
    dbc->group_open = false;
    return;
  }
  if (!dbc->group_open) {
    dbc->group_open = true;
    dbc->committer_wake.notify_one();
  }
}

SQLRETURN open_savepoint_locked(dbc_handle* dbc, diag_list& d, const char* name, bool& outermost) {
  outermost = sqlite3_get_autocommit(dbc->db) != 0;
  const int rc = run(dbc->db, ("SAVEPOINT " + std::string(name)).c_str());
  return rc == SQLITE_OK ? SQL_SUCCESS : sqlite_error(d, dbc->db, rc);
}

SQLRETURN close_savepoint_locked(dbc_handle* dbc, diag_list& d, const char* name, bool outermost, bool undo) {
  sqlite3* db = dbc->db;
  const std::string rollback_to = "ROLLBACK TO " + std::string(name), release = "RELEASE " + std::string(name);
  // An interruption may have taken the whole transaction, savepoint and all.
  if (undo && !sqlite3_get_autocommit(db)) run(db, rollback_to.c_str());
  const int rc = sqlite3_get_autocommit(db) ? SQLITE_OK : run(db, release.c_str());
  if (rc == SQLITE_OK) return SQL_SUCCESS;
  // The outermost release is the commit. When it fails (a full disk, an I/O
  // error) nothing of the changes stays, and no transaction is left open for
  // later statements to join.
  sqlite_error(d, db, rc);
  if (!sqlite3_get_autocommit(db)) {
    if (outermost) {
      run(db, "ROLLBACK");
    } else {
      run(db, rollback_to.c_str());
      run(db, release.c_str());
    }
  }
  return SQL_ERROR;
}

SQLRETURN begin_read_locked(dbc_handle* dbc, diag_list& d) {
  if (dbc->autocommit || !sqlite3_get_autocommit(dbc->db)) return SQL_SUCCESS;
  if (int rc = run(dbc->db, "BEGIN"); rc != SQLITE_OK) return sqlite_error(d, dbc->db, rc);
  return SQL_SUCCESS;
}

SQLRETURN end_transaction(dbc_handle* dbc, SQLSMALLINT completion) {
  std::lock_guard<std::mutex> guard(dbc->lock);
  dbc->diag.clear();
  if (!dbc->db) return dbc->diag.add("08003", 0, "Connection not open");
  // In auto-commit mode every statement is committed already as far as the
  // caller knows: a held-back group is committed now, whatever was asked.
  if (dbc->autocommit) return commit_group_locked(dbc, &dbc->diag) ? SQL_SUCCESS : SQL_ERROR;
  dbc->manual_changes = false;
  if (sqlite3_get_autocommit(dbc->db)) return SQL_SUCCESS;
  const int rc = run(dbc->db, completion == SQL_COMMIT ? "COMMIT" : "ROLLBACK");
  if (rc != SQLITE_OK) return sqlite_error(dbc->diag, dbc->db, rc);
  return SQL_SUCCESS;
}

SQLRETURN set_autocommit(dbc_handle* dbc, bool on) {
  std::lock_guard<std::mutex> guard(dbc->lock);
  if (on == dbc->autocommit) return SQL_SUCCESS;
  if (dbc->db) {
    if (on) {
      // Turning auto-commit on commits the transaction that is open.
      if (!sqlite3_get_autocommit(dbc->db)) {
        if (int rc = run(dbc->db, "COMMIT"); rc != SQLITE_OK) return sqlite_error(dbc->diag, dbc->db, rc);
      }
      dbc->manual_changes = false;
    } else if (!commit_group_locked(dbc, &dbc->diag)) {
      return SQL_ERROR;
    }
  }
  dbc->autocommit = on;
  return SQL_SUCCESS;
}

}  // namespace hb::odbc
