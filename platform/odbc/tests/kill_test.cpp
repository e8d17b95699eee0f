// A writer process killed with SIGKILL at chosen moments, 20 times over one
// database: the file always stays sound; with SafeTransactions=1 no
// acknowledged row is lost, with SafeTransactions=0 only rows acknowledged in
// the last 50 ms may be.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <sqlite3.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "hb_test.h"
#include "odbc_fixture.h"

extern char** environ;

using namespace odbctest;

namespace {

int64_t now_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct Ack {
  int64_t row;
  int64_t at_ns;
};

// One writer: started, left to acknowledge `wanted` rows, killed.
struct WriterRun {
  std::vector<Ack> acks;
  int64_t killed_at_ns = 0;
  bool ok = false;
};

bool read_ack(int fd, Ack& ack) {
  char* p = reinterpret_cast<char*>(&ack);
  size_t left = sizeof ack;
  while (left > 0) {
    ssize_t n = ::read(fd, p, left);
    if (n <= 0) return false;
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

WriterRun write_and_kill(int64_t first, size_t wanted) {
  WriterRun run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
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
    return run;
  }
  // The moment is an event: the writer's wanted-th acknowledgement.
  Ack ack{};
  while (run.acks.size() < wanted && read_ack(fds[0], ack)) run.acks.push_back(ack);
  run.killed_at_ns = now_ns();
  ::kill(pid, SIGKILL);
  // Acknowledgements already in the pipe were given before the kill.
  while (read_ack(fds[0], ack)) run.acks.push_back(ack);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.ok = run.acks.size() >= wanted && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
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
  void kill_writers(bool safe_transactions, size_t most_acks, unsigned seed) {
    ASSERT_TRUE(create_db(path)) << installer_error();
    ASSERT_TRUE(add_data_source(path, safe_transactions)) << installer_error();
    ASSERT_EQ(connect(), SQL_SUCCESS) << diag(SQL_HANDLE_DBC, dbc);
    ASSERT_EQ(exec("create table t( a integer, b text(50) )"), SQL_SUCCESS) << last_message;
    ASSERT_EQ(SQLDisconnect(dbc), SQL_SUCCESS);
    connected = false;
    std::mt19937 random(seed);
    std::uniform_int_distribution<size_t> moment(1, most_acks);
    int64_t first = 1;
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      const WriterRun run = write_and_kill(first, moment(random));
      ASSERT_TRUE(run.ok) << "the writer did not run as asked";
      std::vector<int64_t> rows;
      std::string error;
      ASSERT_TRUE(rows_in_file(path, first, rows, error)) << error;
      // What is there is the writer's rows from the first on, without a gap.
      for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], first + static_cast<int64_t>(i));
      const int64_t kept_up_to = first + static_cast<int64_t>(rows.size());  // exclusive
      const int64_t may_lose_after = safe_transactions ? run.killed_at_ns : run.killed_at_ns - 50'000'000;
      for (const Ack& ack : run.acks) {
        if (ack.row >= kept_up_to) {
          ASSERT_GT(ack.at_ns, may_lose_after)
              << "row " << ack.row << " acknowledged " << (run.killed_at_ns - ack.at_ns) / 1000000
              << " ms before the kill is lost";
        }
      }
      first = std::max(kept_up_to, run.acks.back().row + 1);
    }
  }
};

TEST_F(Kill, LazyWritesLoseAtMostTheLast50Milliseconds) { kill_writers(false, 30000, 7); }

TEST_F(Kill, SafeTransactionsLoseNothingAcknowledged) { kill_writers(true, 150, 11); }

}  // namespace
