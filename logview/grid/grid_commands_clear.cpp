// "Clear Log": the records up to a chosen moment, or all of them, deleted
// while the host's engine has its logs closed.
#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "grid/grid_ctrl.h"
#include "grid/host_link.h"
#include "grid/query_text.h"
#include "interfaces/engine_commands.h"
#include "interfaces/field_types.h"
#include "interfaces/log_access_protocol.h"
#include "module/engine_binding.h"

namespace {

// The number the host's engine publishes for one of its messages; -1 when
// its section can't be read at once.
int64_t published_message_number(const char* name) {
  const uint32_t number = read_message_number(name);
  return number == 0xFFFFFFFFu ? -1 : number;
}

}  // namespace

HWND grid_ctrl::current_host_window() {
  if (host_window_ && IsWindow(host_window_)) return host_window_;
  return find_host_window();
}

field_info* grid_ctrl::record_time_field() {
  for (auto* n = columns_.first; n; n = n->next) {
    field_info* f = n->data;
    if (f->get_data_type() != field_type::date_time) continue;
    const int flags = get_column_flags(f->get_base_table().c_str(), f->get_field_id());
    if (flags != -1 && (flags & 1)) return f;
  }
  return nullptr;
}

int grid_ctrl::clear_log(int run) {
  if (!query_ || !database_ || !can_clear_log()) return 0;
  field_info* time = record_time_field();
  if (!time || time->get_base_column().empty()) return 0;
  const std::string table = time->get_base_table().c_str();
  const std::string column = time->get_base_column().c_str();
  // Names from the engine's description; anything else never reaches the statement.
  if (!grid_sql::is_plain_column_name(table) || !grid_sql::is_plain_column_name(column)) return 0;
  if (!run) return 1;
  SYSTEMTIME date{};
  GetLocalTime(&date);
  const int mark = window ? static_cast<int>(SendMessageA(window, LVM_GETSELECTIONMARK, 0, 0)) : -1;
  // The marked row's own record: above the record set a live view shows
  // its new records and the new-records row, which suggest nothing.
  const int row = record_row_of(mark);
  if (row >= 0 && move_to_row(row)) {
    double suggested = 0;
    uint32_t size = sizeof suggested;
    SYSTEMTIME converted{};
    if (query_->get_field(static_cast<uint32_t>(time->get_field_id()), &suggested, &size) == 0 &&
        size == sizeof suggested && VariantTimeToSystemTime(suggested, &converted))
      date = converted;
  }
  bool all_records = true;
  if (!run_clear_dialog(window, date, all_records)) return 0;
  char statement[1024];
  if (all_records) {
    std::snprintf(statement, sizeof statement, "delete * from %s", table.c_str());
  } else {
    SYSTEMTIME whole = date;
    whole.wMilliseconds = 0;
    double days = 0;
    if (!SystemTimeToVariantTime(&whole, &days)) return 0;
    // The milliseconds count: 23:59:59.999 stays before the next midnight.
    days += date.wMilliseconds / 86400000.0;
    std::snprintf(statement, sizeof statement, "delete from %s where %s <> null and CDate(%s) <= CDate(%.9f)",
                  table.c_str(), column.c_str(), column.c_str(), days);
  }
  run_clear(statement);
  return 1;
}

void grid_ctrl::run_clear(const std::string& statement) {
  const int64_t close_number = published_message_number(published_names::close_logs_viewer);
  const int64_t open_number = published_message_number(published_names::open_logs_viewer);
  HWND host = current_host_window();
  try {
    reset_view(true);
    stop_fetch_thread();
    close_log();
    clearing_ = true;
    if (host && close_number != -1) {
      DWORD_PTR answer = 0;
      SendMessageTimeoutA(host, static_cast<UINT>(close_number), 0, 0, SMTO_BLOCK, 5000, &answer);
    }
    if (harbelt_data2* engine = get_log_database()) {
      SetCursor(LoadCursorA(nullptr, IDC_WAIT));
      engine->execute_sql(statement.c_str(), 0);
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      release_log_database(engine);
    }
    clearing_ = false;
    open_query(false);
  } catch (...) {
    clearing_ = false;
  }
  // The host never stays with its logs closed.
  if (host && open_number != -1) PostMessageA(host, static_cast<UINT>(open_number), 0, 0);
}
