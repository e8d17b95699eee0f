// Creation, compaction and repair of the database file through the Access
// driver's setup keywords.
#include <cstring>
#include <string>

#include "connection/database.h"
#include "connection/odbc_libs.h"
#include "connection/odbc_text.h"
#include "dialogs/engine_boxes.h"
#include "module/engine_files.h"
#include "module/engine_ini.h"
#include "module/engine_log.h"
#include "module/engine_strings.h"
#include "module/ole_dates.h"
#include "resource_ids.h"

namespace {


// The attribute text and its two NULs in a zeroed 520-byte buffer; false
// when the path makes it longer.
struct attribute_text {
  char bytes[520] = {};
  bool set(const std::string& text) {
    if (text.size() + 2 > sizeof bytes) return false;
    std::memcpy(bytes, text.data(), text.size());
    return true;
  }
};

bool config_data_source(HWND parent, const attribute_text& attributes) {
  auto config = INSTALLER_ENTRY(SQLConfigDataSource);
  return config && config(parent, ODBC_ADD_DSN, access_driver, attributes.bytes);
}

void failure_box(HWND parent, UINT text_id, const _string& installer_text) {
  _string text = engine_text(text_id);
  if (!installer_text.empty()) {
    text.append("\n");
    text.append(installer_text.c_str());
  }
  if (!on_engine_window_thread()) {
    show_engine_box(text.c_str(), engine_text(IDS_ERROR_CAPTION).c_str(), MB_ICONERROR | MB_TASKMODAL);
    return;
  }
  MessageBoxA(parent, text.c_str(), engine_text(IDS_ERROR_CAPTION).c_str(),
              MB_ICONERROR | MB_TASKMODAL);
}

}  // namespace

int32_t database::create_database(HWND parent, uint32_t flags) {
  _string path = get_database_path();
  write_data_log("Creating new database '%s'...", path.c_str());
  attribute_text attributes;
  bool ok = attributes.set(std::string("CREATE_DB=\"") + path.c_str() + "\" General") &&
            config_data_source(parent, attributes);
  if (ok) {
    write_data_log("Create new database '%s' success.", path.c_str());
    return 0;
  }
  write_data_log("FAILED. Can't create new database '%s'.", path.c_str());
  _string error = installer_errors_text();
  if (flags & 1) failure_box(parent, IDS_CANNOT_CREATE, error);
  return 1;
}

int32_t database::compact_database(HWND parent, uint32_t) {
  _string path = get_database_path();
  write_data_log("Compacting database '%s'...", path.c_str());
  // The driver needs the file closed, and a copy taken under an open
  // connection could miss what it writes.
  if (connected) {
    write_data_log("FAILED. Can't compact database '%s'. Connection is open.", path.c_str());
    return 1;
  }
  std::string target = std::string(path.c_str()) + "_tmp";
  if (!DeleteFileA(target.c_str()) && file_present(target.c_str())) {
    write_data_log("FAILED. Can't compact database '%s'. Can't delete '%s'.", path.c_str(), target.c_str());
    return 1;
  }
  attribute_text attributes;
  bool ok = attributes.set(std::string("\"COMPACT_DB=\"") + path.c_str() + "\" \"" + target + "\" General") &&
            config_data_source(parent, attributes);
  if (!ok) {
    write_data_log("FAILED. Can't compact database '%s'.", path.c_str());
    installer_errors_text();
    return 1;
  }
  // The compacted copy is complete: it takes the database's place in one
  // step, so the database is never half written.
  if (!MoveFileExA(target.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    write_data_log("FAILED. Can't compact database '%s'. Can't move file.", path.c_str());
    return 1;
  }
  write_data_log("Compact database '%s' success.", path.c_str());
  return 0;
}

int32_t database::repair_database(HWND parent, uint32_t flags) {
  report_open_queries("Database repair");
  if (connected) return 1;
  _string path = get_database_path();
  if (path.empty() || !file_present(path.c_str())) return 0;
  write_data_log("Repairing database '%s'...", path.c_str());
  attribute_text attributes;
  bool ok = attributes.set(std::string("REPAIR_DB=\"") + path.c_str() + "\"") && config_data_source(parent, attributes);
  if (!ok) {
    DWORD error_code = GetLastError();
    write_data_log("FAILED. Can't repair database '%s'.", path.c_str());
    _string error = installer_errors_text();
    if (flags & 1) failure_box(parent, IDS_CANNOT_REPAIR, error);
    write_data_log("Repair database '%s' fail. W32E:0x%X", path.c_str(), static_cast<unsigned>(error_code));
    return 1;
  }
  write_data_log("Repair database '%s' success.", path.c_str());
  BSTR text = nullptr;
  if (SUCCEEDED(VarBstrFromDate(ole_date_now(), 2, 0, &text)) && text) {
    char narrow[128] = {};
    WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(text), -1, narrow, sizeof narrow, nullptr, nullptr);
    ini_write_string("Repair", "LastUpdate", narrow);
    SysFreeString(text);
  }
  return 0;
}
