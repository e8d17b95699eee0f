// A notification package for the winlogon tests: each export appends its
// name and the information's size, user and window station to
// "notify_package.log" in the machine root; the library holds the named
// event "notify_package_event" from its attach to its detach.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "interfaces/winlogon_notify.h"

namespace {

HANDLE g_event = nullptr;

std::string narrow(PWSTR text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

void record(const char* name, PWLX_NOTIFICATION_INFO info) {
  const char* root = std::getenv("HARBELT_ROOT");
  if (!root) return;
  FILE* f = std::fopen((std::string(root) + "/notify_package.log").c_str(), "a");
  if (!f) return;
  std::fprintf(f, "%s %u %s %s %s\n", name, static_cast<unsigned>(info->Size), narrow(info->UserName).c_str(),
               narrow(info->WindowStation).c_str(), info->pStatusCallback ? "callback" : "none");
  std::fclose(f);
}

}  // namespace

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) g_event = CreateEventA(nullptr, TRUE, FALSE, "notify_package_event");
  if (reason == DLL_PROCESS_DETACH && g_event) CloseHandle(g_event);
  return TRUE;
}

HB_EXPORT VOID WINAPI on_start_shell(PWLX_NOTIFICATION_INFO info) { record("on_start_shell", info); }
HB_EXPORT VOID WINAPI on_logoff_ok(PWLX_NOTIFICATION_INFO info) { record("on_logoff_ok", info); }
HB_EXPORT VOID WINAPI on_logoff(PWLX_NOTIFICATION_INFO info) { record("on_logoff", info); }
HB_EXPORT VOID WINAPI on_shutdown(PWLX_NOTIFICATION_INFO info) { record("on_shutdown", info); }
