// The grid's answers to the host: the engine's close- and open-logs
// messages, its live-records and record-change messages, and the grid's
// 100 ms timer that checks the host, sends requests and drains results.
#include <windows.h>

#include <commctrl.h>

#include <cstring>

#include "caches/lookup_caches.h"
#include "grid/grid_ctrl.h"
#include "interfaces/log_access_protocol.h"
#include "module/engine_binding.h"

namespace {

constexpr UINT_PTR kTimerId = 7777;
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr int kLiveRowLimit = 2000;
constexpr size_t kSpareResults = 16;
// A reply that never came (its section was busy) frees the turn after this.
constexpr DWORD kReplyWaitMs = 5000;

uint32_t read_u32(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

bool grid_ctrl::on_host_message(UINT message, WPARAM, LPARAM, LRESULT& result) {
  if (message == msg_reply_ready) {
    result = on_live_records_message();
    return true;
  }
  if (message == msg_record_changed) {
    result = on_record_changed_message();
    return true;
  }
  if (host_.close_logs != kNone && message == host_.close_logs) {
    on_close_logs();
    result = 1;
    return true;
  }
  if (host_.open_logs != kNone && message == host_.open_logs) {
    on_open_logs();
    result = 1;
    return true;
  }
  return false;
}

LRESULT grid_ctrl::on_record_changed_message() {
  if (view_state_ != view_state::open || !live_ || !key_column_) return 1;
  // The section is another process's: it is copied under the lock and read
  // from the copy, every offset checked.
  uint8_t copy[change_layout::size];
  const auto* at = static_cast<const uint8_t*>(host_.change.lock(100));
  if (!at) return 1;
  const size_t length = std::min<size_t>(host_.change.size, sizeof copy);
  std::memcpy(copy, at, length);
  host_.change.unlock();
  std::string table;
  if (!read_change_table(copy, length, table)) return 1;
  if (lstrcmpiA(table.c_str(), key_column_->get_base_table().c_str()) != 0) return 1;
  live_echo echo;
  echo.kind = read_u32(copy + change_layout::kind);
  echo.record_id = read_u32(copy + change_layout::key);
  echo.generation = query_generation_;
  if (echo.kind == 1 || echo.kind == 2) on_record_change(echo.record_id, &echo, sizeof echo);
  return 1;
}

LRESULT grid_ctrl::on_live_records_message() {
  sql_awaiting_ = false;
  if (view_state_ != view_state::open || !live_) return 1;
  const void* at = host_.live.lock(100);
  if (!at) return 1;
  queue_fetch_result(at, static_cast<int>(host_.live.size));
  host_.live.unlock();
  // The answer frees the turn: the next request goes at once, so a burst of
  // records is asked for one after the other without waiting for the clock.
  if (!live_rows_.pending_sql.empty()) send_next_sql(GetTickCount());
  return 1;
}

void grid_ctrl::on_close_logs() {
  // A clearing grid has closed its view itself and holds the connection for
  // its delete: the host closing its logs now answers the grid's own request.
  if (clearing_) return;
  log_suspended() = true;
  reset_view(true);
  // This process lets go of the database too, so that the host can
  // replace the file.
  if (harbelt_data2* engine = get_open_log_database()) {
    engine->connect(connect_mode::close);
    engine->Release();
  }
}

void grid_ctrl::on_open_logs() {
  // The clear reopens the view itself once its delete is done.
  if (clearing_) return;
  log_suspended() = false;
  open_query(true);
}

void grid_ctrl::run_host_check() {
  HWND now = get_host_window();
  if (now != host_window_) {
    connect_host();
    execute(grid_cmd::requery);
  } else if (live_row_count() > kLiveRowLimit) {
    // A requery folds the live rows into the record set.
    execute(grid_cmd::requery);
  }
}

void grid_ctrl::send_pending_sql() {
  const DWORD now = GetTickCount();
  // A reply that never came frees the turn after a while.
  if (sql_awaiting_ && now - sql_sent_at_ < kReplyWaitMs) return;
  if (!sql_send_due(now) || live_rows_.pending_sql.empty()) return;
  send_next_sql(now);
  restart_sql_send_clock(now);
}

void grid_ctrl::send_next_sql(DWORD now) {
  std::unique_ptr<sql_exec_delay> request = std::move(live_rows_.pending_sql.front());
  live_rows_.pending_sql.erase(live_rows_.pending_sql.begin());
  sql_sent_at_ = now;
  // Set before the send: any reply clears it, a busy one too.
  sql_awaiting_ = true;
  if (!execute_sql_async(request->sql.c_str(), request->echo.data(), static_cast<int>(request->echo.size())))
    sql_awaiting_ = false;
}

void grid_ctrl::drain_results() {
  if (live_rows_.pending_results.empty()) return;
  // The two lists trade places, so that both keep their room.
  std::vector<std::unique_ptr<fetch_result_delay>>& pending = live_rows_.draining;
  std::swap(pending, live_rows_.pending_results);
  for (auto& result : pending) on_fetch_record(result->data, true);
  // A few copies are kept for the next results.
  for (auto& result : pending)
    if (live_rows_.spare_results.size() < kSpareResults) live_rows_.spare_results.push_back(std::move(result));
  pending.clear();
  update_status_bar(-1, nullptr);
}

LRESULT grid_ctrl::on_timer(UINT_PTR timer_id) {
  if (timer_id != kTimerId) return default_proc();
  // While the log is cleared the host link stands still: no reconnect, no
  // requery, nothing sent; the host check comes at the first tick after.
  if (clearing_) return 0;
  const DWORD now = GetTickCount();
  if (host_check_due(now, host_check_period_)) run_host_check();
  if (reload_time_ && now - reload_time_ > 2000) {
    reload_time_ = 0;
    clear_lookup_caches();
    clear_row_cache();
    if (window) InvalidateRect(window, nullptr, TRUE);
  }
  send_pending_sql();
  drain_results();
  return 0;
}
