/*
 * Works out where a log file lives and what its rotated copy is called. A name with a separator is
 * used as given; others are placed in the executable's folder, or in its "log" subfolder if that
 * exists. That folder is looked for once per process and the answer shared between threads, so
 * creating it later has no effect until a restart.
 */
#include <atomic>
#include <cstring>

#include <hb_platform_ext.h>

#include "base/string.h"
#include "base/trace_log.h"

namespace {

enum class folder_state { unknown, absent, present };
std::atomic<folder_state> log_folder{folder_state::unknown};

bool has_separator(const char* name) { return std::strchr(name, '\\') || std::strchr(name, '/'); }

}  // namespace

void make_log_file_path(const char* log_name, char* path, size_t size) {
  if (log_name && has_separator(log_name)) {
    snprintf_z(path, size, "%s", log_name);
    return;
  }
  // Logs are named after and kept beside the process's executable,
  // whichever module writes.
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  char* sep = HbPathLastSeparator(exe);
  char* file = sep ? sep + 1 : exe;
  char default_name[MAX_PATH];
  // A null name takes the executable's: "host.exe" becomes "host." and then "host.log".
  if (!log_name) {
    snprintf_z(default_name, sizeof default_name, "%s", file);
    char* dot = std::strrchr(default_name, '.');
    if (dot) dot[1] = '\0';
    else std::strncat(default_name, ".", sizeof default_name - std::strlen(default_name) - 1);
    std::strncat(default_name, "log", sizeof default_name - std::strlen(default_name) - 1);
    log_name = default_name;
  }
  *file = '\0';  // exe is now the folder with its separator

  folder_state state = log_folder.load();
  if (state == folder_state::unknown) {
    char folder[MAX_PATH];
    snprintf_z(folder, sizeof folder, "%slog", exe);
    DWORD attr = GetFileAttributesA(folder);
    bool present = attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
    folder_state found = present ? folder_state::present : folder_state::absent;
    // Only the first thread's finding is stored; reading it back makes threads that raced here
    // agree on one folder.
    log_folder.compare_exchange_strong(state, found);
    state = log_folder.load();
  }
  snprintf_z(path, size, "%s%s%s", exe, state == folder_state::present ? "log/" : "", log_name);
}

void make_rotated_path(const char* path, char* rotated, size_t size) {
  snprintf_z(rotated, size, "%s", path);
  char* sep = HbPathLastSeparator(rotated);
  // Starting at the last separator spares dots in folder names: "a.b/c.log" becomes "a.b/c.0".
  char* dot = std::strrchr(sep ? sep : rotated, '.');
  if (dot) *dot = '\0';
  size_t len = std::strlen(rotated);
  snprintf_z(rotated + len, size - len, ".0");
}
