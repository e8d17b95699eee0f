// The database object's life and its connection.
#include "connection/database.h"

#include <cstring>
#include <string>

#include "base/com_module.h"
#include "base/enter_cc.h"
#include "base/ini.h"
#include "base/module_path.h"
#include "base/profiler.h"
#include "cleaner/db_cleaner.h"
#include "connection/odbc_libs.h"
#include "connection/odbc_text.h"
#include "dialogs/engine_dialogs.h"
#include "dialogs/window_thread.h"
#include "log_access/log_access.h"
#include "module/engine_files.h"
#include "module/engine_ini.h"
#include "module/engine_locks.h"
#include "module/engine_log.h"
#include "module/engine_strings.h"
#include "plugin_face/host_calls.h"
#include "resource_ids.h"

namespace {

constexpr const char* asterisk_line = "***************************************************";
constexpr const char* data_source_name = "Harbelt Database";

std::string file_version(const char* path) {
  if (!path || !*path) return "";
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (!size) return "";
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(path, 0, size, block.data())) return "";
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info) return "";
  char text[64];
  snprintf_z(text, sizeof text, "%d.%d.%d.%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
             HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return text;
}

// The Access lock file beside the database: its extension replaced by
// "ldb". Only a dot in the file name counts, and the database itself or
// the driver's own side files are never named.
std::string lock_file_of(const std::string& path) {
  size_t sep = path.find_last_of("\\/");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return "";
  std::string lock = path.substr(0, dot + 1) + "ldb";
  if (lock == path) return "";
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    if (lock == path + suffix) return "";
  return lock;
}

}  // namespace

database::database()
    : cleaner(std::make_unique<db_cleaner>()),
      ipc(std::make_unique<::log_access>(this)),
      repair_dialogs(make_repair_dialogs(this)) {
  com_module::lock(true);
  write_data_log("%s", asterisk_line);
  write_data_log("DATABASE OBJECT START. Client:%s.", module_path(nullptr).c_str());

  const std::string engine_path = module_path(get_engine_instance());
  write_data_log("hb_data.dll, ver. %s.", file_version(engine_path.c_str()).c_str());
  char system_folder[MAX_PATH] = {};
  GetSystemDirectoryA(system_folder, sizeof system_folder);
  char odbc_path[MAX_PATH];
  snprintf_z(odbc_path, sizeof odbc_path, "%s\\odbc32.dll", system_folder);
  write_data_log("ODBC:%s, ver. %s.", odbc_path, file_version(odbc_path).c_str());
  std::string jet = access_driver_file();
  write_data_log("Jet:%s, ver. %s.", jet.c_str(), file_version(jet.c_str()).c_str());
  clear_error_texts();
}

database::~database() {
  {
    // Record sets that outlive the object must not reach it any more.
    __enter_cc__ hold(query_list_lock());
    for (auto& [key, open_query] : queries)
      if (open_query) open_query->forget_database();
    queries.clear();
  }
  cleaner->stop();
  close_connection();
  write_data_log("DATABASE OBJECT FINISH. Client:%s", module_path(nullptr).c_str());
  write_data_log("%s", asterisk_line);
  if (get_engine_host() == host) set_engine_host(nullptr);
  com_module::unlock(true);
}

void database::set_host(harbelt_core* h) {
  host = h;
  set_engine_host(h);
}

void database::clear_error_texts() {
  odbc_init_errors = "";
  connect_error_text = "";
  connect_error_description = "";
  connect_error_reason = "";
  connect_error_link = "";
  corrupt_file_text = "";
}

_string database::get_database_path(const char** overlong) {
  if (overlong) *overlong = nullptr;
  _string folder = engine_module_folder();
  _string default_absolute(folder);
  default_absolute.append("hb_data.mdb");
  // A cut path would name another file: a setting too long is refused before
  // anything is written back, so the file stays as the user left it.
  const int used = ini_text::parse_bool(ini_peek_string("Connection", "UseRelativePath", "", 512).c_str());
  const char* key = used == 0 ? "AbsolutePath" : "RelativePath";
  if (ini_peek_string("Connection", key, "", 513).length() > 511) {
    if (overlong) *overlong = key;
    return _string("");
  }
  bool relative = ini_read_flag("Connection", "UseRelativePath", true);
  _string relative_path = ini_read_string("Connection", "RelativePath", "hb_data.mdb");
  _string absolute_path = ini_read_string("Connection", "AbsolutePath", default_absolute.c_str());
  if (!relative) return absolute_path;
  _string path(folder);
  path.append(relative_path.c_str());
  return path;
}

bool database::add_data_source(const char* path, const char* folder, const char* name, bool exclusive) {
  PROFILE_SCOPE("[database::open_connection::add_data_source]");
  if (!env || !path || !folder || !name) return false;
  write_data_log("Add DNS: '%s', %s", name, path);
  bool safe_transactions = ini_read_flag("Connection", "SafeTransactions", false);
  int max_buffer = ini_read_int("Connection", "MaxBufferSize", 1024);
  if (max_buffer == 1000) {
    max_buffer = 1024;
    ini_write_string("Connection", "MaxBufferSize", "1024");
  }
  char attributes[2048];
  int n = snprintf_z(attributes, sizeof attributes,
                     "DSN=%s$ DESCRIPTION=%s$ DBQ=%s$ Exclusive=%d$ Threads=5$ MaxScanRows=100$ "
                     "FIL=MicrosoftAccess$ ExtendedAnsiSQL=0$ SafeTransactions=%d$ DEFAULTDIR=%s$ "
                     "MaxBufferSize=%d$$",
                     name, "Harbelt Database", path, exclusive ? 1 : 0, safe_transactions ? 1 : 0, folder, max_buffer);
  bool ok = n >= 0;
  if (ok) {
    for (char* p = attributes; *p; ++p)
      if (*p == '$') *p = '\0';
    auto config = INSTALLER_ENTRY(SQLConfigDataSource);
    ok = config && config(nullptr, ODBC_ADD_DSN, access_driver, attributes);
  }
  if (ok) {
    write_data_log("Create DNS success.");
    return true;
  }
  write_data_log("Create DNS failed. No MS Access driver was found.");
  installer_errors_text();
  return false;
}

status16 database::open_connection() {
  PROFILE_SCOPE("[database::open_connection]");
  const uint32_t F = defer_error_dialogs ? 1 : 3;
  close_connection();
  clear_error_texts();

  if (!odbc_libs::manager_loaded()) {
    if (!odbc_libs::load()) {
      write_data_log("GENERAL FAULT. Can't load ODBC drivers.");
      check_odbc_init_errors(engine_text(IDS_CANNOT_LOAD_ODBC).c_str(), F);
      return -1;
    }
  }

  auto alloc = ODBC_ENTRY(SQLAllocHandle);
  SQLRETURN rc = alloc ? alloc(SQL_HANDLE_ENV, nullptr, &env) : SQL_ERROR;
  if (!sql_succeeded(rc)) {
    env = nullptr;
    write_data_log("Can't connect to database. Allocate ODBC environment failed.");
    check_odbc_init_errors("Can't allocate ODBC environment failed.", F);
    return rc;
  }
  auto set_env = ODBC_ENTRY(SQLSetEnvAttr);
  rc = set_env ? set_env(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER)
               : SQL_ERROR;
  if (!sql_succeeded(rc)) {
    write_data_log(
        "GENERAL FAULT. Can't connect to database. Set ODBC environment attribute failed. Possible wrong ODBC "
        "version.");
    log_diagnostics(SQL_HANDLE_ENV, env, false, nullptr);
    check_odbc_init_errors(engine_text(IDS_CANNOT_REQUEST_ODBC3).c_str(), F);
    return rc;
  }

  const char* overlong = nullptr;
  _string path = get_database_path(&overlong);
  if (overlong) {
    report_overlong_setting(overlong, F);
    return -1;
  }
  if (path.empty() || !file_present(path.c_str())) {
    write_data_log("No database find. Perform create new.");
    if (create_database(nullptr, 0) != 0) {
      // The system's error of the failed creation, before a trace line
      // or a check changes it.
      const _string detail = format_system_error("Can't create database.");
      write_data_log("GENERAL FAULT. File %s does not exist.", path.c_str());
      if (!check_odbc_init_errors(engine_text(IDS_CANNOT_CREATE).c_str(), F | 4))
        check_connection_errors(detail.c_str(), F);
      return -1;
    }
    path = get_database_path();
  }

  repair_on_startup();

  _string folder = engine_module_folder();
  if (!add_data_source(path.c_str(), folder.c_str(), data_source_name, false)) {
    const _string detail = format_system_error("Can't create DSN.");
    write_data_log("GENERAL FAULT. File %s does not exist.", path.c_str());
    check_connection_errors(detail.c_str(), F);
    return -1;
  }

  std::string lock_file = lock_file_of(path.c_str());
  if (!lock_file.empty()) DeleteFileA(lock_file.c_str());

  rc = alloc(SQL_HANDLE_DBC, env, &dbc);
  if (!sql_succeeded(rc)) {
    dbc = nullptr;
    write_data_log("Can't connect to database. Allocate ODBC connection failed.");
    return rc;
  }

  while (true) {
    auto connect = ODBC_ENTRY(SQLConnectA);
    {
      PROFILE_SCOPE("[database::open_connection::SQLConnect]");
      rc = connect ? connect(dbc, (SQLCHAR*)data_source_name, SQL_NTS, (SQLCHAR*)"Admin", SQL_NTS, (SQLCHAR*)"",
                             SQL_NTS)
                   : SQL_ERROR;
    }
    if (sql_succeeded(rc)) break;
    SQLINTEGER native[1] = {0};
    _string text = diagnostics_text(SQL_HANDLE_DBC, dbc, native, 1);
    write_data_log("Can't connect to database. Error description:");
    write_data_log_text(text.c_str());
    if (native[0] == -1028 || native[0] == -1206) {
      corrupt_file_text = text;
      if ((F & 2) && recover_corrupt_file()) continue;
      return rc == SQL_SUCCESS ? -1 : rc;
    }
    if (!check_odbc_init_errors(text.c_str(), F | 4)) check_connection_errors(text.c_str(), F);
    return rc == SQL_SUCCESS ? -1 : rc;
  }

  auto set_option = ODBC_ENTRY(SQLSetConnectOptionA);
  if (!set_option || !sql_succeeded(set_option(dbc, SQL_NOSCAN, SQL_NOSCAN_ON)))
    write_data_log("Error. Can't init GUID support.");
  write_data_log("Connection open success.");
  connected = true;

  {
    PROFILE_SCOPE("[database::open_connection::create_list_table_cache]");
    create_list_table_cache();
  }
  if (cleaner->is_enabled()) cleaner->restart();
  if (!host) check_odbc_init_errors(engine_text(IDS_WRONG_ACCESS_DRIVER).c_str(), F | 4);
  return 0;
}

status16 database::close_connection() {
  ipc->stop_server();
  report_open_queries("Close database connection");
  {
    __enter_cc__ hold(query_list_lock());
    for (const auto& [key, query] : queries)
      if (query) query->forget_statement();
  }
  if (dbc) {
    cleaner->stop_info_thread();
    if (connected)
      if (auto disconnect = ODBC_ENTRY(SQLDisconnect)) disconnect(dbc);
    if (auto free_handle = ODBC_ENTRY(SQLFreeHandle)) free_handle(SQL_HANDLE_DBC, dbc);
    dbc = nullptr;
    connected = false;
    write_data_log("Connection close success.");
  }
  if (env) {
    if (auto free_handle = ODBC_ENTRY(SQLFreeHandle)) free_handle(SQL_HANDLE_ENV, env);
    env = nullptr;
  }
  clear_table_cache();
  return 0;
}

bool database::repair_on_startup() {
  if (!info.client_registered) return false;
  _string text = ini_peek_string("Repair", "RepairOnStartup", "");
  if (ini_text::parse_bool(text.c_str()) != 1) return false;
  int type = static_cast<int>(GetPrivateProfileIntA("Repair", "Type", 0, get_log_ini_path().c_str()));
  // The progress dialog belongs to the window thread: an open on another
  // thread waits while that thread runs it.
  auto run = [this, type] { repair_dialogs->run_repair_progress(type, 0); };
  if (!in_window_thread() && run_on_window_thread(run, true)) return true;
  if (in_window_thread() || on_dialog_thread()) {
    run();
    return true;
  }
  write_data_log("Repair on start-up waits for an open on the window thread.");
  return false;
}

uint32_t database::get_physical_size() {
  _string path = get_database_path();
  HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    write_data_log("Can't open '%s' for determine phisical size. Error code:%x", path.c_str(),
                   static_cast<unsigned>(GetLastError()));
    return 0;
  }
  DWORD size = GetFileSize(file, nullptr);
  CloseHandle(file);
  return size == INVALID_FILE_SIZE ? 0 : size;
}

void database::report_open_queries(const char* reason) {
  __enter_cc__ hold(query_list_lock());
  int counter = 0;
  for (const auto& [key, query] : queries) {
    if (!query || !query->is_record_set_open()) continue;
    if (counter == 0) write_data_log("Error. Detect some open logs. %s.", reason);
    write_data_log("SQL%d: '%s'", counter++, query->statement());
  }
}

