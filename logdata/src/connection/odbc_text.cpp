// Texts of ODBC diagnostics and installer errors, and the shared one-value statements.
#include "connection/odbc_text.h"

#include <cstring>

#include <windows.h>

#include "base/ini.h"
#include "connection/odbc_libs.h"
#include "connection/statement_text.h"
#include "dialogs/engine_boxes.h"
#include "module/engine_ini.h"
#include "module/engine_log.h"
#include "module/engine_strings.h"
#include "resource_ids.h"

namespace {

// The Access driver's codes for a damaged database met by a statement.
bool asks_for_repair(SQLINTEGER native) { return native == -1601 || native == -1605; }

void ask_for_repair_once() {
  _string detected = ini_peek_string("Repair", "ErrorDetect", "");
  if (ini_text::parse_bool(detected.c_str()) == 1) return;
  show_engine_box(engine_text(IDS_PLEASE_REPAIR).c_str(), engine_text(IDS_ERROR_CAPTION).c_str(),
                  MB_TASKMODAL | MB_ICONERROR);
  ini_write_flag("Repair", "ErrorDetect", true);
}

}  // namespace

_string diagnostics_text(SQLSMALLINT type, SQLHANDLE handle, SQLINTEGER* natives, int capacity) {
  _string text("");
  auto get_diag = ODBC_ENTRY(SQLGetDiagRecA);
  if (!get_diag) return text;
  bool repair = false;
  for (SQLSMALLINT rec = 1;; ++rec) {
    SQLCHAR state[6] = {};
    SQLCHAR message[512] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    if (get_diag(type, handle, rec, state, &native, message, sizeof message, &length) != SQL_SUCCESS) break;
    char line[600];
    snprintf_z(line, sizeof line, "%s(%d), %s", reinterpret_cast<char*>(state), native,
               reinterpret_cast<char*>(message));
    if (rec > 1) text.append("\r\n");
    text.append(line);
    if (natives && rec - 1 < capacity) natives[rec - 1] = native;
    if (asks_for_repair(native)) repair = true;
  }
  if (repair) ask_for_repair_once();
  return text;
}

namespace {

// Whether any diagnostic record of the handle answers seen(state, native).
template <class Seen>
bool any_diagnostic(SQLSMALLINT type, SQLHANDLE handle, Seen seen) {
  auto get_diag = ODBC_ENTRY(SQLGetDiagRecA);
  if (!get_diag || !handle) return false;
  for (SQLSMALLINT rec = 1;; ++rec) {
    SQLCHAR state[6] = {};
    SQLCHAR message[8] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc = get_diag(type, handle, rec, state, &native, message, sizeof message, &length);
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) return false;
    if (seen(reinterpret_cast<const char*>(state), native)) return true;
  }
}

}  // namespace

bool has_sql_state(SQLSMALLINT type, SQLHANDLE handle, const char* wanted) {
  return wanted && any_diagnostic(type, handle, [&](const char* state, SQLINTEGER) {
           return std::strcmp(state, wanted) == 0;
         });
}

bool reports_damage(SQLSMALLINT type, SQLHANDLE handle) {
  return any_diagnostic(type, handle, [](const char*, SQLINTEGER native) {
    return asks_for_repair(native) || native == -1028 || native == -1206;
  });
}

void log_diagnostics(SQLSMALLINT type, SQLHANDLE handle, bool show_box, const char* prefix) {
  _string text = diagnostics_text(type, handle);
  write_data_log_text(text.c_str());
  if (!show_box) return;
  _string box("");
  if (prefix) {
    box.append(prefix);
    box.append("\n");
  }
  box.append(engine_text(IDS_ERROR_DESCRIPTION).c_str());
  box.append("\n");
  box.append(text.c_str());
  show_engine_box(box.c_str(), engine_text(IDS_ERROR_CAPTION).c_str(), MB_TASKMODAL | MB_ICONERROR);
}

_string installer_errors_text() {
  _string last("");
  auto installer_error = INSTALLER_ENTRY(SQLInstallerError);
  if (!installer_error) return last;
  for (WORD rec = 1; rec <= 8; ++rec) {
    DWORD code = 0;
    char message[256] = {};
    WORD length = 0;
    if (installer_error(rec, &code, message, sizeof message, &length) != SQL_SUCCESS) break;
    char detail[400];
    snprintf_z(detail, sizeof detail, "Rec: %d: %x (%s)", rec, static_cast<unsigned>(code), message);
    write_data_log("Installer Error: %s", detail);
    last = message;
  }
  return last;
}

void close_statement(SQLHSTMT statement) {
  if (!statement) return;
  if (auto free_stmt = ODBC_ENTRY(SQLFreeStmt)) free_stmt(statement, SQL_CLOSE);
  if (auto free_handle = ODBC_ENTRY(SQLFreeHandle)) free_handle(SQL_HANDLE_STMT, statement);
}

SQLHSTMT open_static_statement(SQLHDBC connection, const char* statement) {
  auto alloc = ODBC_ENTRY(SQLAllocHandle);
  SQLHSTMT stmt = nullptr;
  if (!connection || !alloc || alloc(SQL_HANDLE_STMT, connection, &stmt) != SQL_SUCCESS) return nullptr;
  auto set_attr = ODBC_ENTRY(SQLSetStmtAttr);
  auto exec = ODBC_ENTRY(SQLExecDirectA);
  auto fetch = ODBC_ENTRY(SQLFetchScroll);
  bool ok = set_attr &&
            set_attr(stmt, SQL_ATTR_CURSOR_TYPE, reinterpret_cast<SQLPOINTER>(SQL_CURSOR_STATIC), 0) == SQL_SUCCESS &&
            exec && exec(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(statement)), SQL_NTS) == SQL_SUCCESS &&
            fetch && fetch(stmt, SQL_FETCH_FIRST, 0) == SQL_SUCCESS;
  if (ok) return stmt;
  close_statement(stmt);
  return nullptr;
}

namespace {

// Runs the statement and reads column 1 into value; false on any failure.
bool read_one_value(SQLHDBC connection, const char* statement, SQLSMALLINT c_type, void* value, SQLLEN size) {
  SQLHSTMT stmt = open_static_statement(connection, statement);
  if (!stmt) return false;
  auto get_data = ODBC_ENTRY(SQLGetData);
  SQLLEN indicator = 0;
  bool ok = get_data && sql_succeeded(get_data(stmt, 1, c_type, value, size, &indicator)) && indicator >= 0;
  close_statement(stmt);
  return ok;
}

}  // namespace

uint32_t count_records(SQLHDBC connection, const char* table) {
  char sql[256];
  if (!format_statement(sql, sizeof sql, "select count(*) from %s", table)) return 0;
  uint32_t count = 0;
  return read_one_value(connection, sql, SQL_C_BINARY, &count, sizeof count) ? count : 0;
}

int32_t select_long(SQLHDBC connection, const char* table, const char* expression) {
  char sql[256];
  if (!format_statement(sql, sizeof sql, "select %s from %s", expression, table)) return 0;
  int32_t value = 0;
  return read_one_value(connection, sql, SQL_C_BINARY, &value, sizeof value) ? value : 0;
}

double select_double(SQLHDBC connection, const char* table, const char* expression) {
  char sql[256];
  if (!format_statement(sql, sizeof sql, "select %s from %s", expression, table)) return 0.0;
  double value = 0.0;
  return read_one_value(connection, sql, SQL_C_BINARY, &value, sizeof value) ? value : 0.0;
}

uint32_t sum_record_sizes(SQLHDBC connection, const char* table) {
  char sql[256];
  if (!format_statement(sql, sizeof sql, "select sum(%s) from %s", "fld_0_13", table)) return 0;
  long long sum = 0;
  return read_one_value(connection, sql, SQL_C_SBIGINT, &sum, sizeof sum) ? static_cast<uint32_t>(sum) : 0;
}
