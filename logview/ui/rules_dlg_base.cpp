// The value dialogs' base: starting and stopping the worker, the worker's
// reading loop, and the hand-over of each value to the dialog window.
#include "ui/rules_dlg_base.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "filters/base_filter.h"
#include "module/engine_binding.h"
#include "module/log_module.h"

namespace {

constexpr UINT kSendTimeoutMs = 2000;

// One value on its way to the dialog. A send that times out may still be
// handled later, after the worker has gone on: so each value has a block of
// its own that the worker and the dialog each release once they are done.
std::atomic<int> live_blocks{0};

struct fetched_value {
  uint8_t data[kFetchValueSize];  // first: the message carries its address
  std::atomic<int> refs{2};
  fetched_value() { ++live_blocks; }
  ~fetched_value() { --live_blocks; }
  fetched_value(const fetched_value&) = delete;
  fetched_value& operator=(const fetched_value&) = delete;
};

// Gives up one share of block; true when it was the last, and the block is
// free for the caller to reuse or delete.
bool drop_share(fetched_value* block) { return block->refs.fetch_sub(1) == 1; }

void release_value(fetched_value* block) {
  if (drop_share(block)) delete block;
}

std::atomic<rules_dlg_base::value_sender> sender{&rules_dlg_base::send_with_timeout};

}  // namespace

rules_dlg_base::rules_dlg_base(int template_id)
    : dlg_impl(template_id), value_text(new char[kValueTextSize]) {}

rules_dlg_base::~rules_dlg_base() {
  stop_fetch();
  release_values_in_flight();
}

int rules_dlg_base::live_value_blocks() { return live_blocks.load(); }

void rules_dlg_base::track_value(const void* block) {
  std::lock_guard<std::mutex> hold(in_flight_lock);
  in_flight.push_back(block);
}

bool rules_dlg_base::take_value(const void* block) {
  std::lock_guard<std::mutex> hold(in_flight_lock);
  const auto found = std::find(in_flight.rbegin(), in_flight.rend(), block);
  if (found == in_flight.rend()) return false;
  *found = in_flight.back();
  in_flight.pop_back();
  return true;
}

void rules_dlg_base::release_values_in_flight() {
  std::vector<const void*> left;
  {
    std::lock_guard<std::mutex> hold(in_flight_lock);
    left.swap(in_flight);
  }
  for (const void* block : left) release_value(static_cast<fetched_value*>(const_cast<void*>(block)));
}

void rules_dlg_base::set_value_sender(value_sender replacement) {
  sender = replacement ? replacement : &rules_dlg_base::send_with_timeout;
}

LRESULT rules_dlg_base::send_with_timeout(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  DWORD_PTR answer = 0;
  return SendMessageTimeoutA(dialog, message, wparam, lparam, SMTO_BLOCK, kSendTimeoutMs, &answer);
}

harbelt_data2* rules_dlg_base::get_database() {
  if (database) database->AddRef();
  return database;
}

harbelt_log2* rules_dlg_base::get_query() {
  if (query) query->AddRef();
  return query;
}

_string rules_dlg_base::build_statement() {
  if (!field) return _string("");
  const std::string text = "select distinct CStr(" + std::string(field->get_alias().c_str()) +
                           ") from " + field->get_table().c_str() + " where " +
                           field->get_alias().c_str() + " <> null";
  return _string(text.c_str());
}

bool rules_dlg_base::format_through_filter(format_value_record& record, const uint8_t* value,
                                           uint32_t length) {
  record.value = value;
  record.value_length = length;
  if (record.text && record.text_size) record.text[0] = '\0';
  return field && field->format_value(&record);
}

void rules_dlg_base::on_value(const uint8_t* value, uint32_t length) {
  if (!field || length == 0) return;
  // One text buffer serves every value: a value is formatted and listed
  // before the next is taken. Only a value handled while another is being
  // listed (a hook that lets sent messages in) needs a buffer of its own.
  std::unique_ptr<char[]> own;
  char* text = value_text.get();
  if (formatting || !text) {
    own.reset(new char[kValueTextSize]);
    text = own.get();
  }
  const bool outer = !formatting;
  formatting = true;
  format_value_record record;
  record.text = text;
  record.text_size = kValueTextSize;
  if (format_through_filter(record, value, length)) add_value(&record);
  if (outer) formatting = false;
}

void rules_dlg_base::on_fetch_done() {
  if (window) EnableWindow(GetDlgItem(window, IDOK), TRUE);
}

bool rules_dlg_base::start_fetch() {
  stop_fetch();
  database = get_log_database();
  if (!database) return false;
  int open = 0;
  if (database->is_open(&open) != 0 || !open) return false;
  const _string statement = build_statement();
  if (database->open_query(statement.c_str(), query_flag::deferred | query_flag::read_only, &query) != 0 ||
      !query) {
    query = nullptr;
    return false;
  }
  InterlockedExchange(&running, 1);
  accepting = true;
  worker = CreateThread(nullptr, 0, &rules_dlg_base::worker_main, this, 0, nullptr);
  if (!worker) {
    InterlockedExchange(&running, 0);
    accepting = false;
  }
  return worker != nullptr;
}

void rules_dlg_base::stop_fetch() {
  InterlockedExchange(&running, 0);
  accepting = false;
  if (query) query->cancel();
  if (worker) {
    // Messages the worker sends meanwhile are taken (and dropped), so it
    // need not wait out its send's time limit.
    for (;;) {
      const DWORD woke = MsgWaitForMultipleObjects(1, &worker, FALSE, INFINITE, QS_SENDMESSAGE);
      if (woke == WAIT_OBJECT_0 + 1) {
        MSG pending;
        PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE);
        continue;
      }
      if (woke != WAIT_OBJECT_0) WaitForSingleObject(worker, INFINITE);
      break;
    }
    CloseHandle(worker);
    worker = nullptr;
  }
  if (database) database->Release();
  if (query) query->Release();
  database = nullptr;
  query = nullptr;
}

DWORD WINAPI rules_dlg_base::worker_main(void* parameter) {
  auto* dialog = static_cast<rules_dlg_base*>(parameter);
  const HWND window = dialog->window;
  harbelt_data2* own_database = dialog->get_database();
  harbelt_log2* own_query = dialog->get_query();
  DWORD code = static_cast<DWORD>(-1);
  if (own_database && own_query && dialog->is_running()) {
    own_query->set_open(1);
    if (dialog->is_running()) {
      dialog->read_values(window, own_query);
      if (dialog->is_running()) code = 0;
    }
  }
  if (own_query) own_query->Release();
  if (own_database) own_database->Release();
  return code;
}

// Runs until the record set ends (then reports the end) or the flag drops.
// A block the dialog has handled and given up serves the next value; one
// whose send timed out stays with the dialog, and the next value takes a
// new one.
void rules_dlg_base::read_values(HWND dialog, harbelt_log2* source) {
  std::unique_ptr<fetched_value> spare;
  source->move_first();
  while (is_running()) {
    fetched_value* block = spare ? spare.release() : new fetched_value;
    block->refs.store(2, std::memory_order_relaxed);
    block->data[0] = 0;
    uint32_t length = kFetchValueSize;
    if (source->get_field_by_index(0, block->data, &length) == 0) {
      track_value(block);
      if (!sender.load()(dialog, WM_FETCH_VALUE, reinterpret_cast<WPARAM>(block->data), length)) {
        // Not handled in time: the dialog may still take it later.
      }
      if (drop_share(block)) spare.reset(block);
    } else {
      spare.reset(block);
    }
    if (source->move_next() != 0) {
      sender.load()(dialog, WM_FETCH_DONE, 0, 0);
      return;
    }
  }
}

LRESULT rules_dlg_base::process_message(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_FETCH_VALUE) {
    // Only a block still listed is touched: one released when the window
    // went (or never sent) is not.
    auto* block = reinterpret_cast<fetched_value*>(wparam);
    if (block && take_value(block)) {
      if (accepting) on_value(block->data, static_cast<uint32_t>(lparam));
      release_value(block);
    }
    return 1;
  }
  if (message == WM_FETCH_DONE) {
    if (accepting) on_fetch_done();
    return 1;
  }
  return dlg_impl::process_message(message, wparam, lparam);
}

LRESULT rules_dlg_base::on_init_dialog() {
  run_opening_steps();
  if (caption_id) SetWindowTextA(window, load_string_resource(caption_id).c_str());
  EnableWindow(GetDlgItem(window, IDOK), FALSE);
  return 0;
}

LRESULT rules_dlg_base::on_destroy() {
  stop_fetch();
  // The worker has ended: every value it sent is handled or still queued
  // for this window, which is going, so nothing takes those any more.
  release_values_in_flight();
  return dlg_impl::on_destroy();
}

LRESULT rules_dlg_base::on_help(HELPINFO* info) { return show_dialog_help(window, info); }
