// The fetch thread: executes the grid's record set and counts its rows,
// pausing whenever the window thread takes the record set.
#include <windows.h>

#include <chrono>
#include <future>

#include "grid/grid_ctrl.h"
#include "interfaces/harbelt_ids.h"
#include "module/resource_ids.h"

namespace {

// Sets the idle event however the thread ends.
struct idle_on_exit {
  HANDLE idle;
  ~idle_on_exit() { SetEvent(idle); }
};

bool go_signalled(HANDLE go) { return WaitForSingleObject(go, 0) == WAIT_OBJECT_0; }

// Whether the record set failed on a damaged database file; an engine
// that cannot tell is taken as sound.
bool met_damage(harbelt_log2* q) {
  void* answer = nullptr;
  if (FAILED(q->QueryInterface(IID_harbelt_log_damage, &answer)) || !answer) return false;
  auto* damage = static_cast<harbelt_log_damage*>(answer);
  int damaged = 0;
  const bool met = damage->is_damaged(&damaged) == 0 && damaged == 1;
  damage->Release();
  return met;
}

}  // namespace

bool grid_ctrl::start_fetch_thread() {
  busy_ = 1;
  if (!database_ || !query_) return false;
  std::promise<void> ended;
  fetch_ended_ = ended.get_future();
  fetcher_ = std::thread([this, done = std::move(ended)]() mutable {
    fetch_thread();
    done.set_value();
  });
  return true;
}

bool grid_ctrl::stop_fetch_thread() {
  busy_ = 0;
  if (query_) {
    if (window && view_state_ == view_state::opening) {
      view_state_ = view_state::closing;
      status_text_ = "Closing...";
      InvalidateRect(window, nullptr, TRUE);
      UpdateWindow(window);
    }
    query_->cancel();
  }
  SetEvent(gate_.go());
  // A cancel that came just before the statement began is lost; asking
  // again until the thread ends keeps a long statement from holding the
  // window for its whole run.
  if (query_ && fetch_ended_.valid())
    while (fetch_ended_.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout) query_->cancel();
  if (fetcher_.joinable()) fetcher_.join();
  // A pause of the window thread that is still open keeps the next thread waiting.
  if (gate_.held()) ResetEvent(gate_.go());
  return true;
}

void grid_ctrl::post(UINT message, WPARAM w, LPARAM l) {
  if (window) PostMessageA(window, message, w, l);
}

void grid_ctrl::fetch_thread() {
  idle_on_exit guard{gate_.idle()};
  harbelt_data2* db = database_;
  harbelt_log2* q = query_;
  if (!db || !q) return;
  db->AddRef();
  q->AddRef();
  if (fetch_begin(q)) fetch_count(q);
  q->Release();
  db->Release();
}

// Executes the record set and finds its first row; false when the thread
// has nothing more to do.
bool grid_ctrl::fetch_begin(harbelt_log2* q) {
  // A record set that cannot run, or whose first row cannot be read on a
  // damaged file, ends the open; the damage is told, not an empty log.
  auto fail = [&](bool damaged) {
    if (!busy()) return false;
    post(grid_msg::state, damaged ? IDS_GRID_DAMAGED : 0, damaged ? view_state::damaged : view_state::closed);
    post(grid_msg::invalidate, 0, 0);
    post(grid_msg::arrow_cursor, 0, 0);
    post(grid_msg::query_ready, 1, 0);
    return false;
  };
  if (q->set_open(1) != 0) return fail(met_damage(q));
  if (!busy()) return false;
  post(grid_msg::state, 21003, view_state::fetching);
  if (q->move_first_quiet() != 0) {
    if (met_damage(q)) return fail(true);
    const std::pair<UINT, std::pair<WPARAM, LPARAM>> posts[] = {
        {grid_msg::item_count, {0, 3}},           {grid_msg::state, {21005, view_state::open}},
        {grid_msg::load_columns, {1, 0}},         {grid_msg::arrow_cursor, {0, 0}},
        {grid_msg::query_ready, {1, 0}}};
    for (const auto& [message, args] : posts) {
      if (!busy()) return false;
      post(message, args.first, args.second);
    }
    return false;
  }
  row_count_ = 1;
  post(grid_msg::load_columns, 0, 0);
  post(grid_msg::query_ready, 1, 0);
  return true;
}

// Counts the rows from the first one on.
void grid_ctrl::fetch_count(harbelt_log2* q) {
  // The key column's index as it was when the selection was remembered: the
  // column load running meanwhile may forget and set the grid's own.
  const int sought = saved_record_.load();
  const int key_index = sought != -1 ? saved_key_index_.load() : -1;
  bool seeking = key_index >= 0;
  saved_index_ = -1;
  DWORD last_report = GetTickCount();
  HANDLE go = gate_.go();
  HANDLE idle = gate_.idle();
  // Whether this thread fetched the cursor's row since the window thread
  // last held the record set. If not, the window may have moved the cursor,
  // or read the key on this very row, which the driver won't hand out twice.
  bool own_row = true;
  // Fetches record-set row r anew (a distance of 0 fetches it again).
  auto fetch_row = [&](int r) {
    int position = -1;
    if (q->get_position_quiet(&position) != 0) return false;
    if (position == -1) return q->move_first_quiet() == 0 && (r == 0 || q->move_relative_quiet(r) == 0);
    return q->move_relative_quiet(r - position) == 0;
  };
  // Hands the record set to the window thread until it lets go. Idle is
  // cleared only after the wake-up, so a window thread that asked again in
  // between found it still set and holds the record set now: go is looked
  // at once more, and the thread waits again if it was taken back.
  auto pause = [&](bool report, int i) {
    q->reset_edit();
    if (report) post(grid_msg::item_count, i, 3);
    do {
      SetEvent(idle);
      at_fetch_step(fetch_step::paused);
      if (!busy()) {
        ResetEvent(idle);
        return false;
      }
      WaitForSingleObject(go, INFINITE);
      at_fetch_step(fetch_step::woken);
      ResetEvent(idle);
    } while (!go_signalled(go));
    last_report = GetTickCount();
    own_row = false;
    return true;
  };
  int i = 1;
  for (; busy(); ++i) {
    ResetEvent(idle);
    at_fetch_step(fetch_step::loop_top);
    // The window thread may have asked for the record set since the last
    // pause (or before the loop, while idle was still set).
    if (!go_signalled(go) && !pause(false, i)) return;
    if (seeking) {
      if (!own_row && !fetch_row(i - 1)) break;
      own_row = true;
      q->reset_edit();
      int32_t id = -1;
      uint32_t size = sizeof id;
      if (q->get_field_by_index(key_index, &id, &size) == 0 && id == sought) {
        saved_index_ = i - 1;
        seeking = false;
      }
    }
    at_fetch_step(fetch_step::row_read);
    const bool report = GetTickCount() - last_report > 1000 || i % 100000 == 0;
    if ((report || !go_signalled(go)) && !pause(report, i)) return;
    if (record_limit_ != -1 && i >= record_limit_) break;
    at_fetch_step(fetch_step::moving);
    int position = -1;
    if (q->get_position_quiet(&position) != 0 || position == -1) break;
    if (position != i) {
      if (q->move_relative_quiet(i - position) != 0) break;
      own_row = true;
    }
  }
  if (!busy()) return;
  // Rows counted before a damaged page stand; the status tells the damage.
  const WPARAM status = met_damage(q) ? IDS_GRID_DAMAGED : IDS_GRID_OPEN;
  q->move_first();
  const std::pair<UINT, std::pair<WPARAM, LPARAM>> posts[] = {
      {grid_msg::item_count, {static_cast<WPARAM>(i), 3}},
      {grid_msg::state, {status, view_state::open}},
      {grid_msg::restore_selection, {0, 0}},
      {grid_msg::arrow_cursor, {0, 0}},
      // The window is invalidated on its own thread.
      {grid_msg::invalidate, {0, 0}}};
  for (const auto& [message, args] : posts) {
    if (!busy()) return;
    post(message, args.first, args.second);
  }
}
