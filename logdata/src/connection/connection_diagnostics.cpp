// Why an open failed, in terms the user can act on: missing or old ODBC
// components, an unwritable database file or drive, a full disk, an
// unwritable data-source store or temporary folder, a damaged file. The
// dialogs wait for the host's user interface (plug-in command 4) and are
// never shown from a worker thread.
#include <cstdio>
#include <string>

#include "connection/damaged_file.h"
#include "connection/database.h"
#include "connection/odbc_libs.h"
#include "dialogs/engine_boxes.h"
#include "dialogs/engine_dialogs.h"
#include "dialogs/error_dialogs.h"
#include "interfaces/engine_commands.h"
#include "interfaces/harbelt_ids.h"
#include "module/engine_files.h"
#include "module/engine_ini.h"
#include "module/engine_log.h"
#include "module/engine_strings.h"
#include "resource_ids.h"
#include <windows.h>

namespace {

struct module_version {
  uint32_t most;   // major << 16 | minor
  uint32_t least;  // build << 16 | revision
};
constexpr module_version odbc_minimum{0x00030208, 0x11330002};    // 3.520.4403.2
constexpr module_version access_minimum{0x00040000, 0x11330002};  // 4.0.4403.2

constexpr ULONGLONG min_free_bytes = 512000;
constexpr const char* support_page = "https://www.harbelt.com/support/database.html";

template <class... Args>
std::string formatted(UINT id, Args... args) {
  char text[1024];
  snprintf(text, sizeof text, engine_text(id).c_str(), args...);
  return text;
}

std::string system_folder_file(const char* name) {
  char folder[MAX_PATH] = {};
  GetSystemDirectoryA(folder, sizeof folder);
  return std::string(folder) + "\\" + name;
}

std::string drive_of(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2) + "\\";
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(0, slash + 1);
}

// The write probe: an existing database is only opened; otherwise a probe
// file is created exclusively (a planted file or link is removed, never
// followed) and removed again.
bool probe_write(const std::string& path) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_ALL, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
  }
  const std::string probe = path + "_test";
  HANDLE file = CreateFileA(probe.c_str(), GENERIC_ALL, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS && DeleteFileA(probe.c_str()))
    file = CreateFileA(probe.c_str(), GENERIC_ALL, share, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  CloseHandle(file);
  DeleteFileA(probe.c_str());
  return true;
}

bool probe_data_source_store() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ODBC\\ODBC.INI", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                      nullptr) != ERROR_SUCCESS)
    return false;
  const DWORD value = 10;
  const bool written = RegSetValueExA(key, "HarbeltDatabase", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                      sizeof value) == ERROR_SUCCESS;
  if (written) RegDeleteValueA(key, "HarbeltDatabase");
  RegCloseKey(key);
  return written;
}

// A temporary file in the folder an environment variable names.
bool probe_temp_folder(const char* variable) {
  char folder[MAX_PATH] = {};
  GetEnvironmentVariableA(variable, folder, sizeof folder);
  char file[MAX_PATH] = {};
  if (GetTempFileNameA(folder, "adb", 0, file) == 0) return false;
  DeleteFileA(file);
  return true;
}

}  // namespace

_string system_error_text(DWORD code) {
  char text[512] = {};
  FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                 nullptr);
  return _string(text);
}

_string format_system_error(const char* text) {
  const DWORD code = GetLastError();
  if (code == 0) return _string(text);
  char out[1024];
  snprintf(out, sizeof out, "%s. Error code: %x, description: %s", text, static_cast<unsigned>(code),
           system_error_text(code).c_str());
  return _string(out);
}

_string check_module_version(const char* path, UINT load_error, UINT version_error, uint32_t minimum_most,
                             uint32_t minimum_least) {
  HMODULE module = LoadLibraryA(path);
  if (!module) {
    const DWORD code = GetLastError();
    return _string(formatted(load_error, path, static_cast<unsigned>(code), system_error_text(code).c_str()).c_str());
  }
  FreeLibrary(module);
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &handle);
  if (size == 0) return _string();  // an unreadable version counts as good
  std::string block(size, '\0');
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path, 0, size, block.data()) ||
      !VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&info), &length) || !info)
    return _string();
  const uint64_t version = (static_cast<uint64_t>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
  const uint64_t minimum = (static_cast<uint64_t>(minimum_most) << 32) | minimum_least;
  if (version >= minimum) return _string();
  char number[64];
  snprintf(number, sizeof number, "%d.%d.%d.%d", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
           HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return _string(formatted(version_error, path, number).c_str());
}

bool database::on_dialog_thread() {
  DWORD ui_thread = dialog_thread;
  if (host_window) ui_thread = GetWindowThreadProcessId(host_window, nullptr);
  return GetCurrentThreadId() == ui_thread;
}

bool database::may_show_dialog() {
  if (on_dialog_thread()) return true;
  // A worker keeps the report for the host's window thread.
  defer_error_dialogs = true;
  return false;
}

bool database::check_odbc_init_errors(const char* text, uint32_t flags) {
  if (host && !get_show_error()) return false;
  SetLastError(0);
  std::string errors;
  if (flags & 1) {
    const std::string manager = system_folder_file("odbc32.dll");
    const std::string installer = system_folder_file("odbccp32.dll");
    errors = check_module_version(manager.c_str(), IDS_CANNOT_LOAD_MANAGER, IDS_OLD_MANAGER, odbc_minimum.most,
                                  odbc_minimum.least)
                 .c_str();
    if (errors.empty())
      errors = check_module_version(installer.c_str(), IDS_CANNOT_LOAD_INSTALLER, IDS_OLD_INSTALLER,
                                    odbc_minimum.most, odbc_minimum.least)
                   .c_str();
    if (errors.empty()) {
      // A driver without a path in the registry cannot be loaded either.
      const std::string driver = access_driver_file();
      errors = check_module_version(driver.c_str(), IDS_CANNOT_LOAD_ACCESS, IDS_OLD_ACCESS, access_minimum.most,
                                    access_minimum.least)
                   .c_str();
    }
    if (errors.empty() && (flags & 4)) return false;
    write_data_log("Check ODBC init errors: %s", errors.c_str());
    if (text) odbc_init_errors = text;
    if (!odbc_init_errors.empty()) odbc_init_errors.append("\n");
    odbc_init_errors.append(errors.c_str());
  }
  if ((flags & 2) && may_show_dialog()) {
    odbc_error_dlg dialog;
    dialog.error_text = odbc_init_errors;
    dialog.offer_hide = host ? 1 : 0;
    bind_engine_dialogs();
    dialog.run_modal(nullptr);
  }
  return !errors.empty();
}

bool database::check_connection_errors(const char* text, uint32_t flags) {
  if (host && !get_show_error()) return false;
  SetLastError(0);
  std::string description, reason, link;
  if (flags & 1) {
    const std::string path = get_database_path().c_str();
    if (!probe_write(path)) {
      const DWORD code = GetLastError();
      description = formatted(IDS_NO_DATABASE_PERMISSION, path.c_str(), static_cast<unsigned>(code),
                              system_error_text(code).c_str());
      reason = "DatabasePermission";
    } else {
      const std::string drive = drive_of(path);
      ULARGE_INTEGER free_bytes = {};
      const bool known = GetDiskFreeSpaceExA(drive.c_str(), &free_bytes, nullptr, nullptr) != FALSE;
      if (known && free_bytes.QuadPart < min_free_bytes) {
        description = formatted(IDS_DISK_FULL, static_cast<int>(free_bytes.QuadPart / 1024), drive.c_str());
        reason = "DiskFull";
      } else if (!probe_data_source_store()) {
        description = engine_text(IDS_NO_REGISTRY_PERMISSION).c_str();
        reason = "RegPermission";
      } else if (!probe_temp_folder("TEMP") || !probe_temp_folder("TMP")) {
        char folder[MAX_PATH] = {};
        GetEnvironmentVariableA("TMP", folder, sizeof folder);
        description = formatted(IDS_NO_TEMP_PERMISSION, folder);
        reason = "TempPermission";
      }
    }
    if (reason == "DatabasePermission") link = std::string(support_page) + "#2";
    else if (reason == "DiskFull") link = std::string(support_page) + "#3";
    else if (reason == "RegPermission") link = std::string(support_page) + "#4";
    else if (reason == "TempPermission") link = std::string(support_page) + "#5";
    connect_error_text = text ? text : "";
    connect_error_description = description.c_str();
    connect_error_reason = reason.c_str();
    connect_error_link = link.c_str();
    write_data_log("Check connection errors: %s", description.c_str());
  }
  if ((flags & 2) && may_show_dialog()) {
    connect_error_dlg dialog;
    dialog.message = connect_error_description;
    dialog.error_text = connect_error_text;
    dialog.link_key = connect_error_reason;
    dialog.link_address = connect_error_link;
    dialog.offer_hide = host ? 1 : 0;
    bind_engine_dialogs();
    dialog.run_modal(nullptr);
  }
  return !description.empty();
}

void database::report_overlong_setting(const char* key, uint32_t flags) {
  const std::string text = formatted(IDS_SETTING_TOO_LONG, key, "hb_data.ini", 511);
  write_data_log("GENERAL FAULT. %s", text.c_str());
  connect_error_text = "";
  connect_error_description = text.c_str();
  connect_error_reason = "";
  connect_error_link = "";
  // The texts are set: only the dialog is left to show.
  check_connection_errors(nullptr, flags & ~1u);
}

bool database::recover_corrupt_file() {
  if (!may_show_dialog()) return false;
  bind_engine_dialogs();
  corrupt_db_dlg dialog;
  dialog.error_text = corrupt_file_text;
  if (dialog.run_modal(nullptr) != IDOK) return false;
  _string path = get_database_path();
  write_data_log("File %s is corrupt trying create new.", path.c_str());
  // The damaged file is kept beside the new one, never deleted: the repair
  // tools may still save its records.
  const _string kept = keep_damaged_file(path.c_str());
  if (kept.empty()) {
    const DWORD code = GetLastError();
    write_data_log("Can't keep damaged file %s. Error code: %x", path.c_str(), static_cast<unsigned>(code));
    const std::string message =
        formatted(IDS_CANNOT_DELETE_DATABASE, path.c_str(), static_cast<unsigned>(code), system_error_text(code).c_str());
    show_engine_box(message.c_str(), engine_text(IDS_ERROR_CAPTION).c_str(), MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return false;
  }
  write_data_log("Damaged file %s kept as %s.", path.c_str(), kept.c_str());
  if (create_database(nullptr, 0) == 0) {
    // The damage is mended: a deferred report of it would offer to replace
    // the new database again.
    corrupt_file_text = "";
    return true;
  }
  write_data_log("GENERAL FAULT. File %s does not exist.", path.c_str());
  check_connection_errors(format_system_error("Can't create database").c_str(), 3);
  return false;
}

void database::show_deferred_errors() {
  show_deferred_boxes();
  if (!defer_error_dialogs) return;
  defer_error_dialogs = false;
  if (!odbc_init_errors.empty()) {
    check_odbc_init_errors(nullptr, 2);
  } else if (!connect_error_text.empty() || !connect_error_description.empty() || !connect_error_reason.empty() ||
             !connect_error_link.empty()) {
    check_connection_errors(nullptr, 2);
  } else if (!corrupt_file_text.empty() && recover_corrupt_file() && host) {
    uint32_t value = 1;
    host->notify(engine_plugin_id, engine_notify::logs_opened, &value, sizeof value);
  }
}
