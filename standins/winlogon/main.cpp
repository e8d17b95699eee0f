// winlogon: the stand-in of Winlogon's notification packages. It reads the
// package named on its command line from HKLM "SOFTWARE\Microsoft\Windows
// NT\CurrentVersion\Winlogon\Notify\<name>", loads its DllName and plays one
// session:
//   winlogon <name> logon|logoff|shutdown [--hold]
// logon calls StartShell; logoff calls IsLogoffOk, then Logoff; shutdown
// calls IsLogoffOk, then Shutdown. Each call is printed. The library stays
// loaded for the session; --hold keeps the process (and what the package
// made) alive until the process is stopped.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "interfaces/winlogon_notify.h"

namespace {

constexpr char kNotifyKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Notify\\";

const char kUsage[] =
    "usage: winlogon <package> logon|logoff|shutdown [--hold]\n"
    "Loads the DllName of HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\Notify\\<package>\n"
    "and calls the exports its values name: logon StartShell; logoff IsLogoffOk, then\n"
    "Logoff; shutdown IsLogoffOk, then Shutdown. --hold keeps the package loaded until\n"
    "the process is stopped. Exit codes: 0 done, 2 usage, 3 no such package, 4 the\n"
    "library does not load.\n";

std::string text_value(HKEY key, const char* name) {
  char value[MAX_PATH] = "";
  DWORD size = sizeof value - 1, type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ))
    return {};
  value[size] = '\0';
  return value;
}

int WINAPI status_callback(BOOL, LPWSTR) { return 0; }

// Calls the export the package names for the event; a missing one is
// printed and skipped, as Winlogon goes on without it.
void notify(HMODULE library, HKEY package, const char* event) {
  const std::string name = text_value(package, event);
  auto call = name.empty() ? nullptr
                           : reinterpret_cast<PFNWLXNOTIFY>(reinterpret_cast<void*>(GetProcAddress(library, name.c_str())));
  if (!call) {
    std::printf("%s: no export\n", event);
    std::fflush(stdout);
    return;
  }
  std::printf("%s: %s\n", event, name.c_str());
  std::fflush(stdout);
  char16_t user[] = u"User", domain[] = u"HARBELT", station[] = u"WinSta0";
  WLX_NOTIFICATION_INFO info{};
  info.Size = sizeof info;
  info.UserName = reinterpret_cast<PWSTR>(user);
  info.Domain = reinterpret_cast<PWSTR>(domain);
  info.WindowStation = reinterpret_cast<PWSTR>(station);
  info.pStatusCallback = status_callback;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &info.hToken);
  call(&info);
  if (info.hToken) CloseHandle(info.hToken);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && !(i == 3 && std::strcmp(argv[i], "--hold") == 0)) {
      std::fprintf(stderr, "winlogon: unknown option '%s' (winlogon --help says how to run it)\n", argv[i]);
      return 2;
    }
  }
  if (argc < 3 || argc > 4) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string session = argv[2];
  const bool hold = argc > 3;
  std::vector<const char*> events;
  if (session == "logon") events = {"StartShell"};
  else if (session == "logoff") events = {"IsLogoffOk", "Logoff"};
  else if (session == "shutdown") events = {"IsLogoffOk", "Shutdown"};
  else {
    std::fprintf(stderr, "winlogon: '%s' is no session event (logon, logoff or shutdown)\n", argv[2]);
    return 2;
  }
  HKEY package = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kNotifyKey + std::string(argv[1])).c_str(), 0, KEY_QUERY_VALUE, &package) !=
      ERROR_SUCCESS) {
    std::fprintf(stderr,
                 "winlogon: no package %s: an installer registers one under HKLM\\%s%s with the values DllName "
                 "(the library's path) and StartShell, IsLogoffOk, Logoff, Shutdown (its exports)\n",
                 argv[1], kNotifyKey, argv[1]);
    return 3;
  }
  const std::string dll = text_value(package, "DllName");
  HMODULE library = dll.empty() ? nullptr : LoadLibraryA(dll.c_str());
  if (!library) {
    std::fprintf(stderr, "winlogon: cannot load %s\n", dll.c_str());
    RegCloseKey(package);
    return 4;
  }
  for (const char* event : events) notify(library, package, event);
  RegCloseKey(package);
  std::printf("session done\n");
  std::fflush(stdout);
  if (hold) {
    // Stands for a machine that stays up: only stopping the process ends it.
    HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    WaitForSingleObject(never, INFINITE);
  }
  FreeLibrary(library);
  return 0;
}
