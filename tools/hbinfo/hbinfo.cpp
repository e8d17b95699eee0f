// Shows that the platform layer stands up on this machine: the machine
// root, the version it reports, a named mutex and a file mapping created
// here and seen by a second process, and the time; then what the logging
// engine keeps in the root.
#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>
#include <hb_testing.h>

#include "engine_state.h"

namespace {

const char kHelp[] =
    "usage: hbinfo [--columns]\n"
    "\n"
    "Shows the emulated machine of the machine root (HARBELT_ROOT, else\n"
    "~/.local/share/harbelt-root): its folders, the version it reports, a named\n"
    "mutex and a file mapping seen by a second process, and the time; then the\n"
    "logging engine's state: its data source, the database file and its size,\n"
    "each table with its record count, and whether a host (harbelt) runs.\n"
    "\n"
    "  --columns   lists each table of the log database with its columns, each\n"
    "              with its caption (\"fld_1902_11  Time\"): the name is fld_,\n"
    "              the column's field id and the engine's type code\n"
    "Exit codes: 0 the layer works (the columns were listed), 1 it does not\n"
    "(there is no database), 2 a wrong argument.\n";

const char* kMutexName = "hbinfo-mutex";
const char* kSectionName = "hbinfo-section";

// The second process: opens both objects by name and answers in the section.
int peer() {
  HANDLE m = OpenMutexA(SYNCHRONIZE, FALSE, kMutexName);
  HANDLE s = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kSectionName);
  if (!m || !s) return 2;
  auto* text = static_cast<char*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  if (!text) return 3;
  // The first process holds the mutex: a 0 ms wait must fail here.
  bool held = WaitForSingleObject(m, 0) == WAIT_TIMEOUT;
  std::snprintf(text, 256, "seen by process %lu (mutex held elsewhere: %s)", static_cast<unsigned long>(GetCurrentProcessId()),
                held ? "yes" : "no");
  UnmapViewOfFile(text);
  CloseHandle(s);
  CloseHandle(m);
  return held ? 0 : 4;
}

bool show_objects() {
  HANDLE m = CreateMutexA(nullptr, TRUE, kMutexName);
  HANDLE s = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 256, kSectionName);
  if (!m || !s) {
    std::printf("  named objects:  cannot create them (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return false;
  }
  auto* text = static_cast<char*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  std::strcpy(text, "(not seen)");
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string line = "\"" + std::string(self) + "\" --peer";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  DWORD code = ~0u;
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, 10000);
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  std::printf("  named mutex:    \"%s\" created and owned by process %lu\n", kMutexName,
              static_cast<unsigned long>(GetCurrentProcessId()));
  std::printf("  file mapping:   \"%s\" %s\n", kSectionName, text);
  UnmapViewOfFile(text);
  ReleaseMutex(m);
  CloseHandle(s);
  CloseHandle(m);
  return code == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--peer") == 0) return peer();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--columns") == 0) {
    HbRootPath();  // the root made ready: its data source files are named from then on
    return show_columns() ? 0 : 1;
  }
  if (argc > 1) {
    std::fprintf(stderr, "hbinfo: unknown argument '%s' (hbinfo --help says what it shows)\n", argv[1]);
    return 2;
  }
  std::printf("Harbelt companion modules: platform layer\n");
  std::printf("  machine root:   %s\n", HbRootPath());
  std::printf("  runtime folder: %s\n", HbRuntimePath());
  std::printf("  Windows folder: %s\n", HbWindowsPath());
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  GetVersionExA(&v);
  std::printf("  version:        Windows %lu.%lu.%lu %s\n", static_cast<unsigned long>(v.dwMajorVersion),
              static_cast<unsigned long>(v.dwMinorVersion), static_cast<unsigned long>(v.dwBuildNumber),
              v.szCSDVersion);
  char computer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof computer;
  if (GetComputerNameA(computer, &size)) std::printf("  computer name:  %s\n", computer);
  bool ok = show_objects();
  SYSTEMTIME t;
  GetLocalTime(&t);
  std::printf("  local time:     %04u-%02u-%02u %02u:%02u:%02u\n", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
              t.wSecond);
  std::printf("  tick count:     %lu ms\n", static_cast<unsigned long>(GetTickCount()));
  std::printf("%s\n", ok ? "The platform layer works." : "The platform layer did NOT pass its checks.");
  show_engine_state();
  return ok ? 0 : 1;
}
