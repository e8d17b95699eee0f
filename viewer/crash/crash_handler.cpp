// The crash guard of the program's run: the report, the crash reporter started and waited for, and
// the dump module loaded when it is registered.
#include <hb_platform_ext.h>

#include <cstdio>
#include <string>

#include "app/viewer_main.h"
#include "base/module_path.h"
#include "base/trace_log.h"
#include "crash/crash_report.h"
#include "crash/trace_lock.h"

namespace {

constexpr char kCrashLine[] = "!!!GPF in hb_viewer.exe-------------------------------------";
constexpr char kCrashSource[] = "GPF in hb_viewer.exe";
constexpr int kBuildNumber = 492;
constexpr DWORD kReporterWaitMs = 1000000;
constexpr char kPluginsKey[] = "Software\\Quellor\\Harbelt Firewall\\Plugins";

// Raised at the end of crash_handler. Once it is above 0, further exceptions are not reported and
// viewer_entry leaves the dump module loaded.
int g_crashes = 0;
HMODULE g_dump = nullptr;

// The trace line as the trace writer makes it, without waiting for the
// writer's lock, which the crashed thread may hold.
void write_crash_line() {
  const DWORD flags = trace_log::flags();
  if (!(flags & trace_log::flag_files)) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char stamp[64];
  if (flags & trace_log::flag_short_time)
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d   ", now.wHour, now.wMinute, now.wSecond);
  else
    std::snprintf(stamp, sizeof stamp, "%d/%02d/%02d %02d:%02d:%02d   ", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
  // The three pieces join to one line in the file but take three slots of the ring. The cast gives
  // the list a single element type: stamp would otherwise count as char* beside const char*.
  for (const char* piece : {static_cast<const char*>(stamp), kCrashLine, "\n"})
    trace_file_diag("netstat.log", piece);
}

// The reporter gets the exception record as an address in this process, so the process has to stay
// alive while it is read. That is why this call blocks until the reporter ends or the wait runs
// out.
void start_reporter(EXCEPTION_POINTERS* exception) {
  char feedback[32];
  // With build 492 this gives "log\v.vr.492".
  std::snprintf(feedback, sizeof feedback, "log\\v.vr.%03d", kBuildNumber);
  const std::string reporter = module_folder(nullptr) + "feedback.exe";
  char command[MAX_PATH * 2 + 128];
  std::snprintf(command, sizeof command, "\"%s\"/pid:%lu /tid:%lu /pex:%0*llX /fb:%s /dump:viewer",
                reporter.c_str(), static_cast<unsigned long>(GetCurrentProcessId()),
                static_cast<unsigned long>(GetCurrentThreadId()), static_cast<int>(sizeof(void*) * 2),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(exception)), feedback);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(reporter.c_str(), command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return;
  // The limit of 1000000 ms is 16 minutes and 40 seconds. A reporter still running then goes on,
  // since closing its handles does not end it.
  WaitForSingleObject(process.hProcess, kReporterWaitMs);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
}

struct body_call {
  int (*function)(void*);
  void* argument;
};

DWORD WINAPI run_body(LPVOID argument) {
  auto* call = static_cast<body_call*>(argument);
  // A negative result survives the trip through DWORD: -1 becomes 0xFFFFFFFF here and run_guarded
  // casts it back to -1.
  return static_cast<DWORD>(call->function(call->argument));
}

struct entry_args {
  HINSTANCE instance;
  HINSTANCE previous;
  const char* command_line;
  int show;
};

int run_viewer(void* argument) {
  auto* args = static_cast<entry_args*>(argument);
  return viewer_main(args->instance, args->previous, args->command_line, args->show);
}

}  // namespace

// Handles the first crash only: trace line, assert report, then the reporter. The in-progress flag
// is set before the first two because both go for the trace lock, which the crashed thread may
// hold.
LONG WINAPI crash_handler(EXCEPTION_POINTERS* exception) {
  if (g_crashes) return EXCEPTION_EXECUTE_HANDLER;
  set_crash_in_progress(true);
  write_crash_line();
  const void* frame = nullptr;
  // Without a context the frame stays null, and the stack list then starts in write_assert_report
  // itself.
  if (exception && exception->ContextRecord)
    frame = reinterpret_cast<const void*>(exception->ContextRecord->Rbp);
  // The header reads "Assert in file:GPF in hb_viewer.exe Ln:1 detected." If an assert was
  // reported earlier in the run, nothing is written here, but the reporter still starts.
  report_assert(kCrashSource, 1, frame);
  start_reporter(exception);
  ++g_crashes;
  set_crash_in_progress(false);
  return EXCEPTION_EXECUTE_HANDLER;
}

// Only the data of the values is compared, not their names. Case is ignored, but the text must be
// the bare file name: "DUMP.DLL" counts, a full path does not.
bool is_dump_registered() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPluginsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  bool found = false;
  for (DWORD index = 0;; ++index) {
    char name[256] = {};
    BYTE data[256] = {};
    // RegEnumValueA overwrites the sizes with the lengths found, so they are set anew for each
    // value.
    DWORD name_size = 255, data_size = 255, type = 0;
    if (RegEnumValueA(key, index, name, &name_size, nullptr, &type, data, &data_size) != ERROR_SUCCESS)
      break;
    if (name_size >= 255 || data_size >= 255 || type != REG_SZ) continue;
    // Registry strings need not end in a null. The check above keeps data_size below 255, so this
    // write stays inside the 256 bytes.
    data[data_size] = 0;
    if (lstrcmpiA(reinterpret_cast<const char*>(data), "dump.dll") == 0) found = true;
  }
  RegCloseKey(key);
  return found;
}

void crash_testing::forget_crashes() {
  g_crashes = 0;
}

// Returns -1 after a crash, but also when the function itself returns -1; g_crashes tells the two
// apart.
int crash_testing::run_guarded(int (*function)(void*), void* argument) {
  body_call call{function, argument};
  DWORD result = 0;
  if (!HbGuardedCall(run_body, &call, crash_handler, &result)) return -1;
  return static_cast<int>(result);
}

int viewer_entry(HINSTANCE instance, HINSTANCE previous, const char* command_line, int show) {
  // Loaded before the body runs, so that the message loop's Ctrl+Shift+D can find it.
  if (is_dump_registered()) g_dump = LoadLibraryA("dump.dll");
  entry_args args{instance, previous, command_line, show};
  const int result = crash_testing::run_guarded(run_viewer, &args);
  // After a crash the dump module stays: it may be writing its dump.
  if (result == -1 && g_crashes) return -1;
  // Also reached when a start-up check ended the body with -1, since no crash was counted then.
  if (g_dump) FreeLibrary(g_dump);
  g_dump = nullptr;
  return result;
}
