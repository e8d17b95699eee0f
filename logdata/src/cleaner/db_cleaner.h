// The log cleaner: counts every log table on an information thread, decides
// from the cleaner settings whether the database has outgrown its limits,
// and runs the delete statements on an SQL thread with a connection of its
// own, followed by the engine's repair. Around a run it sends the engine's
// messages to the host notify window. Every step goes to "cleaner.log".
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "cleaner/cleaner_settings.h"
#include "cleaner/purge_text.h"
#include "connection/database_parts.h"
#include "connection/odbc_defs.h"

class db_cleaner;

// What the cleaner knows of one log table.
struct cleaner_info {
  std::string table;
  std::string key_column;   // field type 1
  std::string time_column;  // field type 11 with the age flag
  double first_time = 0;    // OLE date of the oldest record; 0 when none was read
  uint32_t record_count = 0;
  uint32_t data_bytes = 0;  // sum of "Record Size"
  uint32_t records_added = 0;
  uint32_t bytes_added = 0;
  bool usable = false;
  std::string purge_statement;  // the table's [PurgeTable] description
  uint32_t virtual_size = 0;
  uint32_t records() const { return record_count + records_added; }
  uint32_t bytes() const { return data_bytes + bytes_added; }
};

// The limits one table is judged by in one analysis.
struct table_rule_input {
  uint32_t limit_bytes = 0;  // database size limit, 0 when off
  int usable_tables = 0;
  double now = 0;            // OLE date
  double age_days = 0;       // 0: no age limit
  int32_t max_records = 0;   // 0: no record limit
  bool force = false;
};
// Appends the record and age statements for one table (size, record and
// age rules) and traces each decision.
void add_table_statements(const cleaner_info& info, const table_rule_input& input, std::vector<std::string>& out);

// The run dialog (built with the engine's dialogs): opened by an analysis
// that asks the user; it calls on_run_dialog_closed when it closes.
class cleaner_run_dialog {
 public:
  virtual ~cleaner_run_dialog() = default;
};

class db_cleaner : public db_cleaner_link {
 public:
  db_cleaner() = default;
  ~db_cleaner() override;

  // db_cleaner_link
  bool is_enabled() override { return enabled; }
  void restart() override { restart_counting(); }
  void stop() override;
  void stop_info_thread() override;
  void add_table(raw_table_info* table) override { add_table_info(table); }
  void on_records_added(harbelt_log2* record_set, uint32_t size) override;
  void register_report(bool enable) override;
  void set_database(database* db) override { owner = db; }

  database* get_database() const { return owner; }
  bool restart_counting();
  bool add_table_info(raw_table_info* table);
  void start_info_thread();
  bool analyse(bool show_dialog, bool force);
  void start_sql_thread();
  void stop_sql_thread();
  void on_run_dialog_closed(int result, bool settings_changed);
  void close_run_dialog();
  bool run_test_clean();
  void show_report(HWND parent);

  // For the dialogs and tests.
  int info_state() const { return info_state_; }
  int sql_state() const { return sql_state_; }
  bool is_waiting() const { return waiting; }
  std::string get_report();
  std::vector<std::string> get_statements();
  std::vector<cleaner_info> get_infos();
  // Wait for a running thread to end without stopping it (tests).
  void join_sql_thread();
  void join_info_thread();

  static std::string pad_text(const char* text, int width);
  static std::string pad_number(int number, int width);

 private:
  void info_thread_main();
  void sql_thread_main();
  void report_line(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool post_host_message(int32_t message);
  // Opens the run dialog on the dialogs' thread; false when it cannot.
  bool open_run_dialog();

  database* owner = nullptr;
  std::atomic<bool> enabled{false};
  std::thread info_thread;
  std::atomic<int> info_state_{0};
  std::thread sql_thread;
  std::atomic<int> sql_state_{0};
  // The statement the SQL thread executes; cancel and free never meet.
  std::mutex statement_lock;
  SQLHSTMT current_statement = nullptr;
  // The cleaner's lock: its settings and the analysis throttle, which the
  // writers' threads and the host's thread use at once. Taken before
  // lists_lock.
  std::mutex state_lock;
  DWORD last_analysis_tick = 0;
  uint32_t written_since_analysis = 0;
  // infos, statements and report are shared by the appending, information
  // and SQL threads.
  std::mutex lists_lock;
  std::vector<std::unique_ptr<cleaner_info>> infos;
  std::vector<std::string> statements;
  std::string report;
  cleaner_settings settings;
  std::unique_ptr<cleaner_run_dialog> run_dialog;
  std::atomic<bool> waiting{false};
  // Work handed to the dialogs' thread runs only while this lives.
  std::shared_ptr<int> alive = std::make_shared<int>(0);
};
