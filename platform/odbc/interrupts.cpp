// Ending a running statement: SQLCancel from another thread and the query
// time-out, both seen by SQLite's progress handler while the statement steps.
#include "driver.h"

namespace hb::odbc {
namespace {

thread_local step_scope* stepping = nullptr;

}  // namespace

step_scope::step_scope(stmt_handle* s, bool can_interrupt)
    : stmt(s), interruptible(can_interrupt), outer(stepping) {
  stepping = this;
}

step_scope::~step_scope() {
  stepping = outer;
}

int interrupt_check(void*) {
  const step_scope* now = stepping;
  if (!now || !now->interruptible) return 0;
  stmt_handle* s = now->stmt;
  if (s->cancel_requested.load(std::memory_order_relaxed)) return 1;
  if (s->has_deadline && clock_type::now() >= s->deadline) {
    s->timed_out = true;
    return 1;
  }
  return 0;
}

void arm_statement(stmt_handle* s) {
  s->cancel_requested = false;
  s->timed_out = false;
  s->has_deadline = s->query_timeout > 0;
  if (s->has_deadline) s->deadline = clock_type::now() + std::chrono::seconds(s->query_timeout);
}

SQLRETURN interrupted_error(stmt_handle* s) {
  if (s->timed_out) return s->diag.add("HYT00", 0, "Timeout expired");
  return s->diag.add("HY008", 0, "Operation canceled");
}

SQLRETURN step_error(stmt_handle* s, sqlite3* db, int rc) {
  if ((rc & 0xff) == SQLITE_INTERRUPT) return interrupted_error(s);
  return sqlite_error(s->diag, db, rc);
}

}  // namespace hb::odbc
