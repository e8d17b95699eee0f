// The base of the filter value dialogs that offer the values present in the
// log: a worker thread reads the column's distinct values through the
// engine and hands them one by one to the dialog window, which formats each
// through the column filter and lists it. The number, string, file-name,
// process, reason and application-extension dialogs derive from it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "base/string.h"
#include "filters/filter_field_info.h"
#include "interfaces/field_request.h"
#include "interfaces/harbelt_data.h"
#include "ui/dlg_impl.h"

// The worker's messages to the dialog window.
constexpr UINT WM_FETCH_VALUE = 2125;  // wparam: the raw value, lparam: its length
constexpr UINT WM_FETCH_DONE = 2126;   // the reading has ended

// Longest raw value read, and the display text a filter formats into.
constexpr uint32_t kFetchValueSize = 4096;
constexpr uint32_t kValueTextSize = 4096;

class rules_dlg_base : public dlg_impl {
 public:
  explicit rules_dlg_base(int template_id);
  ~rules_dlg_base() override;

  void set_field_info(filter_field_info* info) { field = info; }
  void set_caption_id(UINT id) { caption_id = id; }

  virtual int is_running() { return running; }
  virtual harbelt_data2* get_database();
  virtual harbelt_log2* get_query();
  virtual filter_field_info* get_field_info() { return field; }
  virtual _string build_statement();
  virtual void on_value(const uint8_t* value, uint32_t length);
  virtual void add_value(format_value_record* record) = 0;
  virtual void on_fetch_done();

  // True when the worker runs.
  bool start_fetch();
  // Ends the worker and releases the database and the query; values that
  // arrive afterwards are dropped.
  void stop_fetch();

  LRESULT process_message(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT on_init_dialog() override;
  LRESULT on_destroy() override;
  LRESULT on_help(HELPINFO* info) override;

  // How the worker hands a message to the dialog: SendMessageTimeoutA with
  // SMTO_BLOCK and 2000 ms; non-zero when it was handled. Tests replace it
  // to stand for a receiver that does not answer in time.
  using value_sender = LRESULT (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  static void set_value_sender(value_sender sender);
  static LRESULT send_with_timeout(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
  // Value blocks alive in this process (each worker's value on its way).
  static int live_value_blocks();

 protected:
  // Formats a raw value through the column's filter into record (its text
  // buffer given by the caller); true when the filter gave a text.
  bool format_through_filter(format_value_record& record, const uint8_t* value, uint32_t length);

  filter_field_info* field = nullptr;
  UINT caption_id = 0;

 private:
  static DWORD WINAPI worker_main(void* parameter);
  void read_values(HWND dialog, harbelt_log2* query);

  // The display text of the value being listed, reused from one value to
  // the next; formatting is set while one is listed.
  std::unique_ptr<char[]> value_text;
  bool formatting = false;

  HANDLE worker = nullptr;
  volatile LONG running = 0;
  harbelt_data2* database = nullptr;
  harbelt_log2* query = nullptr;
  // Set from a successful start until stop_fetch: only then are the
  // worker's messages taken.
  bool accepting = false;
  // Values sent and not yet taken by the dialog. A send that timed out may
  // stay queued until the window is gone, and then the platform drops it
  // unhandled: the dialog gives up its share of what is left when its
  // window goes. A message whose block is not listed here is not touched.
  // Seldom more than the one value being handled: a list searched from
  // its end, kept without an allocation per value.
  std::mutex in_flight_lock;
  std::vector<const void*> in_flight;
  void track_value(const void* block);
  bool take_value(const void* block);
  void release_values_in_flight();
};
