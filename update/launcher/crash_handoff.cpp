// crash_handoff: an engine crash handed to the product's crash reporter,
// once per process.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "update_launcher.h"

namespace {

constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";
constexpr char kReporterValue[] = "feedback.exe";
constexpr DWORD kReporterWaitMs = 1000000;

int g_engine_build = 0;
int g_handoffs = 0;

// The reporter's full path (at most MAX_PATH bytes); false when unset.
bool reporter_path(char (&path)[MAX_PATH]) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return false;
  DWORD size = sizeof path - 1, type = 0;
  const bool ok = RegQueryValueExA(key, kReporterValue, nullptr, &type,
                                   reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS &&
                  (type == REG_SZ || type == REG_EXPAND_SZ);
  RegCloseKey(key);
  if (!ok) return false;
  path[size] = '\0';
  return path[0] != '\0';
}

// The reporter's path with its file name replaced by the dump's name.
void dump_name(const char* reporter, char (&name)[MAX_PATH]) {
  const char* file = reporter;
  for (const char* p = reporter; *p; ++p)
    if (*p == '\\' || *p == '/') file = p + 1;
  const int folder = static_cast<int>(file - reporter);
  std::snprintf(name, sizeof name, "%.*slog\\exp_upd.%03d", folder, reporter, g_engine_build);
}

void start_reporter(EXCEPTION_POINTERS* exception) {
  char reporter[MAX_PATH] = {};
  if (!reporter_path(reporter)) return;
  char dump[MAX_PATH];
  dump_name(reporter, dump);
  // The address as the reporter reads it: all its hex digits, no prefix.
  char command[MAX_PATH * 2 + 128];
  std::snprintf(command, sizeof command, "\"%s\"/pid:%lu /tid:%lu /pex:%0*llX /fb:%s /dump:update",
                reporter, static_cast<unsigned long>(GetCurrentProcessId()),
                static_cast<unsigned long>(GetCurrentThreadId()),
                static_cast<int>(sizeof(void*) * 2),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(exception)), dump);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(reporter, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return;
  WaitForSingleObject(process.hProcess, kReporterWaitMs);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace

int engine_build() {
  return g_engine_build;
}

void set_engine_build(int build) {
  g_engine_build = build;
}

int crash_handoffs() {
  return g_handoffs;
}

LONG WINAPI crash_handoff(EXCEPTION_POINTERS* exception) {
  if (g_handoffs) return EXCEPTION_EXECUTE_HANDLER;
  start_reporter(exception);
  ++g_handoffs;
  return EXCEPTION_EXECUTE_HANDLER;
}
