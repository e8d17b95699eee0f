// A writer process killed with SIGKILL at chosen moments, 20 times over one
// database: the file always stays sound; with SafeTransactions=1 no
// acknowledged row is lost, with SafeTransactions=0 no row the driver reported
// committed is, and what is lost is only the one group still held back.
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hb_test.h"
#include "odbc_fixture.h"
#include "writer_events.h"

extern char** environ;

using namespace odbctest;

namespace {

// When to kill the writer: after it reported `commits` groups committed and
// then `acks` more rows acknowledged. Both are events of the writer's, never
// a time.
struct Moment {
  int64_t commits;
  int64_t acks;
};

// What one writer reported until it was killed.
struct WriterRun {
  int64_t last_acknowledged = 0;  // 0: none
  int64_t committed = 0;          // rows from the first on, by the last commit report
  int64_t commit_reports = 0;
  bool ok = false;
};

// False at the end of the writer's output, or when it gave nothing more
// before the end of the run's time.
bool read_record(int fd, writer_events::record& r, std::chrono::steady_clock::time_point end) {
  char* p = reinterpret_cast<char*>(&r);
  size_t left = sizeof r;
  while (left > 0) {
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    const long n = hbtest::read_within(fd, p, left, static_cast<DWORD>(std::max<long long>(ms, 0)));
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void take(WriterRun& run, const writer_events::record& r) {
  if (r.what == writer_events::kind::acknowledged) {
    run.last_acknowledged = r.value;
  } else if (r.what == writer_events::kind::committed) {
    run.committed = std::max(run.committed, r.value);
    ++run.commit_reports;
  }
}

pid_t start_writer(int64_t first, int& out) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const std::string program = hbtest::test_dir() + "/odbc_lazy_writer_helper";
  const std::string start = std::to_string(first);
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(start.c_str()), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    ::close(fds[0]);
    return -1;
  }
  out = fds[0];
  return pid;
}

WriterRun write_and_kill(int64_t first, const Moment& moment) {
  WriterRun run;
  int fd = -1;
  const pid_t pid = start_writer(first, fd);
  if (pid < 0) return run;
  writer_events::record r{};
  int64_t acks_after = 0;
  bool reached = false;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(hbtest::kWaitMs);
  while (!reached && read_record(fd, r, end)) {
    take(run, r);
    if (run.commit_reports >= moment.commits && r.what == writer_events::kind::acknowledged) ++acks_after;
    reached = run.commit_reports >= moment.commits && acks_after >= moment.acks;
  }
  ::kill(pid, SIGKILL);
  // Records already in the pipe were sent before the kill.
  while (read_record(fd, r, end)) take(run, r);
  ::close(fd);
  int code = 0;
  EXPECT_TRUE(hbtest::child_ended(pid, hbtest::kWaitMs, "the killed writer's end", &code));
  run.ok = reached && code == 128 + SIGKILL;
  return run;
}

// The rows from first on in the file, after integrity_check passed.
bool rows_in_file(const std::string& path, int64_t first, std::vector<int64_t>& rows, std::string& error) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  if (ok) {
    ok = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
         sqlite3_step(st) == SQLITE_ROW;
    error = ok ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : sqlite3_errmsg(db);
    ok = ok && error == "ok";
    sqlite3_finalize(st);
  }
  if (ok && sqlite3_prepare_v2(db, "SELECT a FROM t WHERE a >= ?1 ORDER BY a", -1, &st, nullptr) == SQLITE_OK) {
    sqlite3_bind_int64(st, 1, first);
    while (sqlite3_step(st) == SQLITE_ROW) rows.push_back(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return ok;
}

class Kill : public Odbc {
 protected:
  // Safe transactions: killed after 1..most_acks acknowledgements. Lazy
  // writes: after 1..3 groups committed and then 0..most_acks more rows.
  void kill_writers(bool safe_transactions, int64_t most_acks, unsigned seed) {
    ASSERT_TRUE(create_db(path)) << installer_error();
    ASSERT_TRUE(add_data_source(path, safe_transactions)) << installer_error();
    ASSERT_EQ(connect(), SQL_SUCCESS) << diag(SQL_HANDLE_DBC, dbc);
    ASSERT_EQ(exec("create table t( a integer, b text(50) )"), SQL_SUCCESS) << last_message;
    ASSERT_EQ(SQLDisconnect(dbc), SQL_SUCCESS);
    connected = false;
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> commits(1, 3);
    std::uniform_int_distribution<int64_t> acks(safe_transactions ? 1 : 0, most_acks);
    int64_t first = 1;
    for (int round = 0; round < 20; ++round) {
      const Moment moment{safe_transactions ? 0 : commits(random), acks(random)};
      SCOPED_TRACE("round " + std::to_string(round) + ": killed after " + std::to_string(moment.commits) +
                   " commits and " + std::to_string(moment.acks) + " rows");
      const WriterRun run = write_and_kill(first, moment);
      ASSERT_TRUE(run.ok) << "the writer did not run as asked";
      std::vector<int64_t> rows;
      std::string error;
      ASSERT_TRUE(rows_in_file(path, first, rows, error)) << error;
      // What is there is the writer's rows from the first on, without a gap,
      // and at most the one row it was adding when killed beyond those it
      // was told of.
      for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], first + static_cast<int64_t>(i));
      const auto kept = static_cast<int64_t>(rows.size());
      const int64_t acknowledged = run.last_acknowledged ? run.last_acknowledged - first + 1 : 0;
      EXPECT_LE(kept, acknowledged + 1);
      if (safe_transactions) {
        EXPECT_EQ(run.commit_reports, 0) << "every statement commits by itself";
        EXPECT_GE(kept, acknowledged) << "an acknowledged row is lost";
      } else {
        // Only the group held back at the kill, the rows after the last
        // commit the driver reported, may be missing.
        EXPECT_GE(kept, run.committed) << "a row reported committed is lost";
        EXPECT_LE(run.committed, acknowledged + 1);
      }
      first = std::max(first + kept, run.last_acknowledged + 1);
    }
  }
};

TEST_F(Kill, LazyWritesLoseAtMostTheGroupHeldBack) { kill_writers(false, 5000, 7); }

TEST_F(Kill, SafeTransactionsLoseNothingAcknowledged) { kill_writers(true, 150, 11); }

}  // namespace
