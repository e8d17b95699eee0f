// The database object: one ODBC connection to the log database through the
// user data source "Harbelt Database", the cache of its tables and columns,
// the schema changes, and creation, compaction and repair of the file.
#pragma once

#include <cstdint>
#include <memory>

#include <windows.h>

#include "base/com_unknown.h"
#include "base/string.h"
#include "connection/database_parts.h"
#include "connection/odbc_defs.h"
#include "connection/table_cache.h"
#include "interfaces/harbelt_core.h"
#include "log_access/channel_section.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_plugin.h"

// Engine status: 0 success, -1 or the failing ODBC return code.
using status16 = int16_t;

// Results of the engine's table operations.
constexpr int32_t result_ok = 0;
constexpr int32_t result_failed = 1;

// Three faces: the COM identity, the engine interface and the plug-in face.
class database : public com_unknown, public harbelt_data2, public harbelt_plugin {
 public:
  database();
  ~database() override;
  COM_UNKNOWN_FORWARD
  IUnknown* find_interface(REFIID iid) override;
  using com_unknown::query_interface;

  // The primary face's own operations, after com_unknown's, in this order:
  // the repair dialog (0 when it closed with OK, else 1), three reserved
  // operations that answer 0, and the plug-in information.
  virtual int32_t show_repair_dialog(HWND parent, uint32_t unused);
  virtual int32_t reserved_operation(uint32_t, uint32_t) { return 0; }
  virtual int32_t reserved_operation2(uint32_t) { return 0; }
  virtual int32_t reserved_operation3(uint32_t) { return 0; }
  // Fills the record by its mask; 0 for a null record, else 1.
  virtual int32_t get_info(plugin_info_record* record);

  // harbelt_plugin
  ULONG add_ref() override { return com_unknown::add_ref(); }
  ULONG release() override { return com_unknown::release(); }
  int command(const GUID& command_set, int code, void* data, int data_type) override;
  void* query_interface(const GUID& id) override;

  // harbelt_data2 (the schema and maintenance operations are below).
  int32_t get_engine_info(engine_info_record** out) override;
  int32_t connect(int mode) override;
  int32_t is_open(int* out) override;
  int32_t get_table_info(raw_table_info* table, table_descriptor* descriptor) override;
  int32_t get_table_info_by_name(table_descriptor* descriptor) override;
  int32_t table_exists(const char* name) override;
  int32_t register_client(const void* record) override;
  int32_t get_client_record(void** out) override;
  int32_t get_first_table(table_node** out) override;
  int32_t get_next_table(raw_table_info** out, table_node** node) override;
  int32_t refresh_table_cache() override;
  int32_t open_query(const char* statement, uint32_t flags, harbelt_log2** out) override;
  int32_t build_select(const char* table, char* buffer, uint32_t length) override;
  int32_t execute_sql(const char* statement, uint32_t) override { return execute_sql(statement); }
  int32_t format_column_name(uint32_t field_id, uint32_t type_code, char* buffer, uint32_t length) override;
  int32_t start_cleaner(HWND parent, uint32_t unused) override;
  int32_t show_repair_progress(HWND parent, uint32_t flags) override;

  // Connection.
  status16 open_connection();
  status16 close_connection();
  bool is_connected() const { return connected; }
  // Reads only the settings file; no connection needed. "" with the key in
  // overlong when the setting in force is too long to name the file.
  static _string get_database_path(const char** overlong = nullptr);
  bool add_data_source(const char* path, const char* folder, const char* name, bool exclusive);
  bool repair_on_startup();
  uint32_t get_physical_size();
  void report_open_queries(const char* reason);

  // Create, compact, repair: 0 success, 1 failure.
  int32_t create_database(HWND parent, uint32_t flags) override;
  int32_t compact_database(HWND parent, uint32_t unused) override;
  int32_t repair_database(HWND parent, uint32_t flags) override;

  // Table cache.
  status16 create_list_table_cache();
  void clear_table_cache();
  void cache_table_of_statement(const char* statement);
  raw_table_info* find_table(const char* name, table_node** node = nullptr);
  const table_list& tables() const { return table_cache; }
  const index_name_list& index_names_list() const { return index_names; }

  // Schema changes: 0 success, 1 failure, E_INVALIDARG, E_FAIL.
  int32_t create_table(table_descriptor* descriptor, table_node** out) override;
  int32_t drop_table(table_node* node) override;
  int32_t add_columns(table_node* node, const column_descriptor* columns, uint32_t count) override;
  int32_t drop_columns(table_node* node, const int32_t* field_ids, uint32_t count) override;
  int32_t update_table(table_descriptor* descriptor, table_node** out, uint32_t flags) override;
  int32_t execute_sql(const char* statement);

  // Internal schema steps.
  SQLRETURN execute_statement(const char* statement, const char* failure_text);
  struct named_column {
    char name[64];
    uint32_t type_code;
  };
  status16 create_table_statement(const char* table, const named_column* columns, uint32_t count,
                                  const char* failure_text);
  status16 drop_table_statement(const char* table, const char* failure_text);
  status16 add_columns_statement(const char* table, const named_column* columns, uint32_t count,
                                 const char* failure_text);
  status16 drop_columns_statement(const char* table, const raw_column_info* const* columns, uint32_t count,
                                  const char* failure_text);
  status16 register_table(const table_descriptor* descriptor);
  status16 unregister_table(const char* name);
  status16 register_columns(const char* table, const column_descriptor* columns, uint32_t count);
  status16 forget_columns(const char* table, const int32_t* field_ids, uint32_t count, bool all);
  status16 create_indexes(const char* table, const column_descriptor* columns, uint32_t count);
  bool index_exists(const char* table, int32_t field_id);
  status16 drop_index(const char* table, int32_t field_id);

  // The connection's handles (null when closed).
  SQLHENV environment() const { return env; }
  SQLHDBC connection() const { return dbc; }

  // The database's parts (database_parts.h): it builds its own; tests put
  // fakes in their places.
  void set_cleaner(std::unique_ptr<db_cleaner_link> link) { cleaner = std::move(link); }
  void set_log_access(std::unique_ptr<log_access_link> link) { ipc = std::move(link); }
  void set_repair_dialogs(std::unique_ptr<repair_dialogs_link> link) { repair_dialogs = std::move(link); }
  void set_host(harbelt_core* h);
  harbelt_core* get_host() const { return host; }
  open_query_map& open_queries() { return queries; }
  db_cleaner_link* get_cleaner() const { return cleaner.get(); }
  log_access_link* log_access() const { return ipc.get(); }
  bool client_registered() const { return info.client_registered != 0; }

  engine_info_record info;
  uint8_t client_record[24] = {};
  HWND dialog_parent = nullptr;
  HWND host_window = nullptr;
  bool defer_error_dialogs = false;
  // The thread that made the engine: the host's window thread until the
  // host gives its window.
  DWORD dialog_thread = GetCurrentThreadId();

  // Plug-in command 4: the dialogs of an open that waited for the host.
  void show_deferred_errors();
  // Connection diagnosis (answers what the failed step leaves to show).
  bool check_odbc_init_errors(const char* text, uint32_t flags);
  bool check_connection_errors(const char* text, uint32_t flags);
  // A [Connection] path setting too long to use: the reason, shown as the
  // other connection errors are.
  void report_overlong_setting(const char* key, uint32_t flags);
  bool recover_corrupt_file();
  // Error dialogs belong to the host's window thread; a worker defers them.
  bool on_dialog_thread();
  bool may_show_dialog();

  // What this object registered with its host when it started the host
  // side (-1: nothing), and the message-number sections it published;
  // detaching withdraws these and no other object's.
  int32_t callback_registrations[5] = {-1, -1, -1, -1, -1};
  channel_section message_number_sections[4];

  // Texts of the last failed open.
  _string odbc_init_errors;
  _string connect_error_text;
  _string connect_error_description;
  _string connect_error_reason;
  _string connect_error_link;
  _string corrupt_file_text;

 private:
  void clear_error_texts();
  void read_table_columns(SQLHSTMT statement, raw_table_info* table);
  void add_index_names_of(raw_table_info* table);
  void rebuild_index_names();
  void read_settings_of_cache();

  SQLHENV env = nullptr;
  SQLHDBC dbc = nullptr;
  bool connected = false;
  table_list table_cache;
  index_name_list index_names;
  harbelt_core* host = nullptr;
  open_query_map queries;
  std::unique_ptr<db_cleaner_link> cleaner;
  std::unique_ptr<log_access_link> ipc;
  std::unique_ptr<repair_dialogs_link> repair_dialogs;
};

// The text, then ". Error code: %x, description: %s" with the calling
// thread's last error and its system text; the text alone without one.
_string format_system_error(const char* text);
// The system's message text for an error code; "" when it has none.
_string system_error_text(DWORD code);

// The COM class factory's creator of "Harbelt.Database".
com_unknown* create_database_object();
