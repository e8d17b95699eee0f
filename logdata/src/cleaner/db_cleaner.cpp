// The log cleaner: counting, analysis, the SQL run and the report.
#include "cleaner/db_cleaner.h"

#include <strings.h>

#include <cctype>
#include <cstdarg>
#include <cstring>

#include "base/module_path.h"
#include "base/string.h"
#include "connection/column_types.h"
#include "connection/database.h"
#include "connection/odbc_libs.h"
#include "connection/odbc_text.h"
#include "dialogs/engine_dialogs.h"
#include "dialogs/window_thread.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_log.h"
#include "module/engine_files.h"
#include "module/engine_log.h"
#include "module/engine_strings.h"
#include "module/ole_dates.h"
#include "plugin_face/engine_messages.h"
#include "resource_ids.h"

namespace {

constexpr const char* star_line = "***************************************************";
constexpr const char* dash_line = "----------------------------------------------------";


std::string guid_text(const GUID& id) {
  char text[40];
  snprintf_z(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(id.Data1),
             id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
             id.Data4[6], id.Data4[7]);
  return text;
}

constexpr SQLSMALLINT c_double = 8;  // SQL_C_DOUBLE

// The oldest value of the time column as a date number; 0 when none.
double oldest_time(SQLHDBC connection, const std::string& table, const std::string& column) {
  std::string sql = "select min(" + column + ") from " + table;
  SQLHSTMT stmt = open_static_statement(connection, sql.c_str());
  if (!stmt) return 0;
  double value = 0;
  SQLLEN indicator = 0;
  auto get_data = ODBC_ENTRY(SQLGetData);
  if (!get_data || !sql_succeeded(get_data(stmt, 1, c_double, &value, sizeof value, &indicator)) || indicator < 0)
    value = 0;
  close_statement(stmt);
  return value;
}

}  // namespace

void add_table_statements(const cleaner_info& info, const table_rule_input& in, std::vector<std::string>& out) {
  const int64_t records = info.records();
  const int64_t bytes = info.bytes();
  if (records == 0 || bytes == 0) return;
  int64_t max = in.max_records;
  char text[1024];
  // A table with fewer bytes than records has no average size to divide by.
  const int64_t average = bytes / records;
  if (in.limit_bytes != 0 && average > 0 && in.usable_tables > 0) {
    auto by_size = static_cast<int64_t>(static_cast<double>(in.limit_bytes) / in.usable_tables / average + 0.5);
    if (max == 0 || by_size <= max) {
      max = by_size;
      write_cleaner_log("Max records settings by size:%d", static_cast<int>(max));
    }
  }
  if (max != 0 && (in.force || max < records)) {
    const int64_t keep = max / 2;
    const int64_t drop = records - keep;
    if (drop > 0 && !info.key_column.empty()) {
      snprintf_z(text, sizeof text, "delete from %s where %s < ( SELECT max(%s) from %s ) - %d", info.table.c_str(),
                 info.key_column.c_str(), info.key_column.c_str(), info.table.c_str(), static_cast<int>(keep));
      out.emplace_back(text);
      write_cleaner_log("Need clean: Droped records:%d", static_cast<int>(drop));
    }
  }
  if (!info.time_column.empty() && in.age_days > 0 && info.first_time > 0 &&
      (in.force || in.now - info.first_time > in.age_days)) {
    const double cut = in.now - in.age_days / 2;
    const auto whole = static_cast<int>(cut);
    const auto thousandths = static_cast<int>((cut - whole) * 1000);
    snprintf_z(text, sizeof text, "delete from %s where %s < %d.%03d", info.table.c_str(), info.time_column.c_str(),
               whole, thousandths);
    out.emplace_back(text);
    write_cleaner_log("Need clean: Older record:%s", ole_date_text(cut).c_str());
  }
}

db_cleaner::~db_cleaner() { stop(); }

std::string db_cleaner::pad_text(const char* text, int width) {
  if (!text) return "";
  std::string padded = text;
  if (static_cast<int>(padded.size()) < width) padded.append(width - padded.size(), ' ');
  return padded;
}

std::string db_cleaner::pad_number(int number, int width) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), ' ');
  return digits;
}

void db_cleaner::report_line(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  vsnprintf_z(text, sizeof text, format, args);
  va_end(args);
  if (!report.empty()) report += "\n";
  report += text;
}

void db_cleaner::register_report(bool enable) {
  enabled = enable;
  // The host's settings file beside the executable.
  const std::string folder = module_folder(nullptr);
  if (folder.empty()) return;
  const std::string path = folder + "harbelt.ini";
  const _string name = engine_text(IDS_CLEANER_REPORT);
  WritePrivateProfileStringA("EventReportFrom", guid_text(cleaner_alert_id).c_str(), name.c_str(), path.c_str());
}

bool db_cleaner::restart_counting() {
  if (!owner || sql_state_ == 1) return false;
  stop_info_thread();
  {
    std::lock_guard hold(lists_lock);
    infos.clear();
    statements.clear();
  }
  for (auto* node = owner->tables().first; node; node = node->next) add_table_info(node->data);
  start_info_thread();
  return true;
}

bool db_cleaner::add_table_info(raw_table_info* table) {
  if (!table) return false;
  auto info = std::make_unique<cleaner_info>();
  info->table = table->name;
  info->purge_statement = table->description;
  if (table->first_limit != 0 || table->second_limit != 0 || table->description[0]) {
    for (auto* node = table->columns.first; node; node = node->next) {
      const raw_column_info* column = node->data;
      if (column->type_code == field_type::key) info->key_column = column->name;
      if (column->type_code == field_type::date_time && (column->flags & column_flag::age_column))
        info->time_column = column->name;
    }
  }
  info->usable = !info->key_column.empty() && !info->time_column.empty();
  const bool usable = info->usable;
  std::lock_guard hold(lists_lock);
  infos.push_back(std::move(info));
  return usable;
}

void db_cleaner::start_info_thread() {
  stop_info_thread();
  info_state_ = 1;
  info_thread = std::thread([this] { info_thread_main(); });
}

void db_cleaner::stop_info_thread() {
  info_state_ = 0;
  if (info_thread.joinable()) info_thread.join();
}

void db_cleaner::info_thread_main() {
  write_cleaner_log("Run Info thread.");
  if (!owner || !owner->is_connected()) return;
  SQLHDBC connection = owner->connection();
  std::vector<cleaner_info*> list;
  {
    std::lock_guard hold(lists_lock);
    for (auto& info : infos) list.push_back(info.get());
  }
  // infos are rebuilt only after this thread has been stopped.
  for (cleaner_info* info : list) {
    const uint32_t count = count_records(connection, info->table.c_str());
    double first = 0;
    uint32_t bytes = 0;
    if (info->usable && info_state_ != 0) {
      // The oldest record, whatever order the driver delivers rows in.
      first = oldest_time(connection, info->table, info->time_column);
      if (info_state_ != 0) bytes = sum_record_sizes(connection, info->table.c_str());
    }
    {
      std::lock_guard hold(lists_lock);
      info->record_count = count;
      info->first_time = first;
      info->data_bytes = bytes;
    }
    if (info_state_ == 0) break;
  }
  info_state_ = 2;
  write_cleaner_log("Stop Info thread.");
}

void db_cleaner::on_records_added(harbelt_log2* record_set, uint32_t size) {
  if (!record_set || !enabled) return;
  {
    std::lock_guard hold(state_lock);
    ++written_since_analysis;
  }
  if (info_state_ != 2 || sql_state_ == 1) return;

  harbelt_log* log = record_set;
  std::string table;
  int count = 0;
  log->get_field_count(&count);
  for (int i = 0; i < count && table.empty(); ++i) {
    field_description field;
    if (log->get_field_description(i, &field) != 0 || field.type_code != field_type::key) continue;
    column_names names;
    if (record_set->get_column_names_by_index(i, &names) == 0 && names.table && *names.table) table = names.table;
  }
  if (table.empty()) return;
  {
    std::lock_guard hold(lists_lock);
    cleaner_info* found = nullptr;
    for (auto& info : infos)
      if (strcasecmp(info->table.c_str(), table.c_str()) == 0) {
        found = info.get();
        break;
      }
    if (!found || !found->usable) return;
    ++found->records_added;
    found->bytes_added += size;
  }

  bool ask = false;
  {
    std::lock_guard hold(state_lock);
    const int64_t interval = static_cast<int64_t>(settings.get_min_ask_interval()) * 1000;
    const uint32_t limit = static_cast<uint32_t>(settings.get_max_added_records());
    const DWORD now = GetTickCount();
    const auto since = static_cast<int32_t>(now - last_analysis_tick);
    if (interval > 0 && last_analysis_tick != 0 && since >= 0 && since < interval && written_since_analysis < limit)
      return;
    // This writer takes the analysis: the throttle counts from now, so a
    // writer on another thread does not analyse the same records again.
    last_analysis_tick = now ? now : 1;
    written_since_analysis = 0;
    settings.reset();
    if (!enabled || settings.get_cleaner_mode() == 0) return;
    ask = settings.get_cleaner_mode() == 2 && owner && owner->dialog_parent;
  }
  if (analyse(ask, false) && !ask) {
    sql_state_ = 1;
    // Without a host window to hand the run to, start it here.
    if (!post_host_message(host_messages().run_thread)) start_sql_thread();
  }
}

bool db_cleaner::analyse(bool show_dialog, bool force) {
  if (!owner || info_state_ != 2 || sql_state_ == 1 || waiting) return false;
  std::unique_lock state(state_lock);
  std::unique_lock hold(lists_lock);
  report.clear();
  statements.clear();

  const uint32_t physical = owner->get_physical_size();
  const uint32_t limit = static_cast<uint32_t>(settings.get_max_db_size(true)) * 1048576u;
  const double now = ole_date_now();
  uint64_t total = 0;
  int usable = 0;
  for (auto& info : infos) {
    if (!info->usable) continue;
    info->virtual_size = static_cast<uint32_t>(static_cast<double>(info->bytes()) * 1.3);
    total += info->virtual_size;
    ++usable;
  }
  if (usable == 0) return false;
  const bool customize = settings.is_table_customize_enabled();

  write_cleaner_log("%s", star_line);
  write_cleaner_log("Perform database clear analizing.");
  write_cleaner_log("DBase size limit:%d Kb", static_cast<int>(limit / 1024));
  write_cleaner_log("DBase virtual size:%d Kb", static_cast<int>(total / 1024));
  write_cleaner_log("DBase phisical size:%d Kb", static_cast<int>(physical / 1024));
  write_cleaner_log("Enable tables customize:%d", customize ? 1 : 0);
  write_cleaner_log("Skip table verify:%d", force ? 1 : 0);

  report_line("DB size limit:\t%d Kb\nVirtual size:\t%d Kb\nPhisical size:\t%d Kb", static_cast<int>(limit / 1024),
              static_cast<int>(total / 1024), static_cast<int>(physical / 1024));
  report_line("------------------");
  report_line("%s%s%s%s%s", pad_text("Table", 15).c_str(), pad_text("Max days", 15).c_str(),
              pad_text("Max records", 15).c_str(), pad_text("Days left", 15).c_str(),
              pad_text("Record count", 15).c_str());

  for (auto& info : infos) {
    if (!info->usable || info->table.empty()) continue;
    table_rule_input input;
    input.limit_bytes = limit;
    input.usable_tables = usable;
    input.now = now;
    input.force = force;
    input.age_days = settings.get_table_expired_time(true) / 86400.0;
    input.max_records = settings.get_table_max_records(true);
    if (customize) {
      int32_t max = 0;
      bool max_on = false, age_on = false;
      double age = 0;
      settings.get_table_settings(info->table.c_str(), &max, &max_on, &age, &age_on);
      input.max_records = max_on ? clamp_record_limit(max) : 0;
      input.age_days = age_on ? age : 0;
    }
    write_cleaner_log("%s", dash_line);
    write_cleaner_log("TABLE %s.", info->table.c_str());
    write_cleaner_log("Time settings:%.4f", input.age_days);
    write_cleaner_log("Max records settings:%d", input.max_records);
    write_cleaner_log("Table virtual size:%d Kb", static_cast<int>(info->virtual_size / 1024));
    write_cleaner_log("Table last record:%s", ole_date_text(info->first_time).c_str());
    write_cleaner_log("Table records count:%d", static_cast<int>(info->records()));
    const double days_left = info->first_time != 0 ? now - info->first_time : -1;
    report_line("%s%s%s%s%s", pad_text(info->table.c_str(), 15).c_str(),
                pad_number(static_cast<int>(input.age_days), 15).c_str(),
                pad_number(input.max_records, 15).c_str(), pad_number(static_cast<int>(days_left), 15).c_str(),
                pad_number(static_cast<int>(info->records()), 15).c_str());
    add_table_statements(*info, input, statements);
  }

  bool custom = force || !statements.empty();
  if (!custom) custom = settings.is_compact_after_clean() && limit < physical;
  if (custom) {
    write_cleaner_log("Manual SQL------------------------------------------");
    for (auto& info : infos) {
      if (!info->usable || info->purge_statement.empty()) continue;
      if (!is_single_delete_of(info->purge_statement.c_str(), info->table.c_str())) {
        write_cleaner_log("Skip purge statement of %s: not a single delete from the table.", info->table.c_str());
        continue;
      }
      statements.push_back(info->purge_statement);
      write_cleaner_log("%s.", info->purge_statement.c_str());
    }
  }
  if (statements.empty()) {
    if (!(settings.is_compact_after_clean() && limit >= 1 && physical >= limit)) return false;
    write_cleaner_log("Need clean: Detect large phisical size.");
  }
  write_cleaner_log("%s", star_line);
  hold.unlock();
  state.unlock();

  if (show_dialog) {
    waiting = true;
    if (!open_run_dialog()) waiting = false;
  }
  return true;
}

bool db_cleaner::open_run_dialog() {
  std::weak_ptr<int> token = alive;
  auto open_now = [this, token] {
    if (token.expired()) return;
    run_dialog.reset();
    run_dialog = open_engine_run_dialog(*this, owner->dialog_parent);
    if (!run_dialog) waiting = false;
  };
  // The dialog belongs to the window thread, never to a writer's thread.
  if (run_on_window_thread(open_now, false)) return true;
  if (GetWindowThreadProcessId(owner->dialog_parent, nullptr) != GetCurrentThreadId()) return false;
  open_now();
  return run_dialog != nullptr;
}

bool db_cleaner::post_host_message(int32_t message) {
  if (!owner || !owner->host_window || message == -1) return false;
  return PostMessageA(owner->host_window, static_cast<UINT>(message), 0, 0) != FALSE;
}

void db_cleaner::start_sql_thread() {
  stop_sql_thread();
  sql_state_ = 1;
  const int32_t close_logs = host_messages().close_logs;
  if (owner && owner->host_window && close_logs != -1) {
    DWORD_PTR result = 0;
    SendMessageTimeoutA(owner->host_window, static_cast<UINT>(close_logs), 0, 0, SMTO_BLOCK, 2000, &result);
  }
  if (owner) owner->report_open_queries("Database cleaner");
  sql_thread = std::thread([this] { sql_thread_main(); });
}

void db_cleaner::stop_sql_thread() {
  sql_state_ = 0;
  {
    std::lock_guard hold(statement_lock);
    if (current_statement) {
      if (auto cancel = ODBC_ENTRY(SQLCancel)) cancel(current_statement);
      current_statement = nullptr;
    }
  }
  if (sql_thread.joinable()) sql_thread.join();
}

void db_cleaner::join_sql_thread() {
  if (sql_thread.joinable()) sql_thread.join();
}

void db_cleaner::join_info_thread() {
  if (info_thread.joinable()) info_thread.join();
}

void db_cleaner::sql_thread_main() {
  write_cleaner_log("Run SQL thread.");
  if (!owner) return;
  auto alloc = ODBC_ENTRY(SQLAllocHandle);
  auto free_handle = ODBC_ENTRY(SQLFreeHandle);
  auto set_env = ODBC_ENTRY(SQLSetEnvAttr);
  auto connect = ODBC_ENTRY(SQLConnectA);
  auto disconnect = ODBC_ENTRY(SQLDisconnect);
  auto exec = ODBC_ENTRY(SQLExecDirectA);
  SQLHENV env = nullptr;
  SQLHDBC dbc = nullptr;
  const char* failure = nullptr;
  if (!alloc || !free_handle || alloc(SQL_HANDLE_ENV, nullptr, &env) != SQL_SUCCESS) {
    env = nullptr;
    failure = "Can't allocate environment.";
  } else {
    if (set_env) set_env(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
    if (alloc(SQL_HANDLE_DBC, env, &dbc) != SQL_SUCCESS) {
      dbc = nullptr;
      failure = "Can't allocate connection.";
    } else if (!connect || connect(dbc, (SQLCHAR*)"Harbelt Database", SQL_NTS, (SQLCHAR*)"Admin", SQL_NTS,
                                   (SQLCHAR*)"", SQL_NTS) != SQL_SUCCESS) {
      failure = "Can't connect to database.";
    }
  }
  if (failure) {
    write_cleaner_log("%s", failure);
    if (dbc) free_handle(SQL_HANDLE_DBC, dbc);
    if (env) free_handle(SQL_HANDLE_ENV, env);
    // Back to idle, so that the next analysis may try again.
    int expected = 1;
    sql_state_.compare_exchange_strong(expected, 0);
    post_host_message(host_messages().open_logs);
    return;
  }

  std::vector<std::string> list;
  {
    std::lock_guard hold(lists_lock);
    list = statements;
  }
  for (const std::string& sql : list) {
    SQLHSTMT stmt = nullptr;
    if (alloc(SQL_HANDLE_STMT, dbc, &stmt) != SQL_SUCCESS) continue;
    {
      std::lock_guard hold(statement_lock);
      current_statement = stmt;
    }
    SQLRETURN rc = exec ? exec(stmt, (SQLCHAR*)sql.c_str(), SQL_NTS) : SQL_ERROR;
    if (rc == SQL_SUCCESS || rc == SQL_NO_DATA)
      write_cleaner_log("Success execute SQL:%s", sql.c_str());
    else if (sql_state_ == 1)
      write_cleaner_log("Error executing SQL:%s", sql.c_str());
    {
      std::lock_guard hold(statement_lock);
      current_statement = nullptr;
    }
    free_handle(SQL_HANDLE_STMT, stmt);
    if (sql_state_ != 1) break;
  }

  cleaner_settings fresh;
  const bool compact = fresh.is_compact_after_clean();
  if (disconnect) disconnect(dbc);
  free_handle(SQL_HANDLE_DBC, dbc);
  free_handle(SQL_HANDLE_ENV, env);
  if (compact && sql_state_ == 1 && owner->repair_database(nullptr, 0) == 0) {
    // The driver's repair leaves an intact file as it is; the compaction
    // gives back the room of the records deleted (a file over its size
    // limit would otherwise stay over it and be cleaned again and again).
    owner->compact_database(nullptr, 0);
  }
  sql_state_ = 2;
  post_host_message(host_messages().open_logs);
  write_cleaner_log("SQL thread exit.");
}

void db_cleaner::on_run_dialog_closed(int result, bool settings_changed) {
  waiting = false;
  if (result != IDOK) return;
  if (settings_changed) {
    {
      std::lock_guard hold(state_lock);
      settings.reset();
    }
    if (!analyse(false, false)) return;
  }
  start_sql_thread();
}

void db_cleaner::close_run_dialog() {
  run_dialog.reset();
  waiting = false;
}

bool db_cleaner::run_test_clean() {
  write_data_log("Run Test Clean");
  close_run_dialog();
  if (info_state_ == 1 || sql_state_ == 1) return false;
  stop_info_thread();
  stop_sql_thread();
  info_state_ = 2;
  analyse(false, true);
  start_sql_thread();
  return true;
}

void db_cleaner::show_report(HWND parent) {
  std::string text = get_report();
  if (!text.empty()) MessageBoxA(parent, text.c_str(), "Cleaner info", MB_ICONINFORMATION);
}

void db_cleaner::stop() {
  close_run_dialog();
  stop_info_thread();
  stop_sql_thread();
}

std::string db_cleaner::get_report() {
  std::lock_guard hold(lists_lock);
  return report;
}

std::vector<std::string> db_cleaner::get_statements() {
  std::lock_guard hold(lists_lock);
  return statements;
}

std::vector<cleaner_info> db_cleaner::get_infos() {
  std::lock_guard hold(lists_lock);
  std::vector<cleaner_info> copy;
  for (auto& info : infos) copy.push_back(*info);
  return copy;
}
