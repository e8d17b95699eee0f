// The log-off signal "hb_gina_event" and the trace file's path.
#include <sddl.h>

#include <cstring>

#include "logon_state.h"

namespace {

char g_log_path[MAX_PATH] = {};
HANDLE g_event = nullptr;

// Every account may wait on the signal; only the system and the
// administrators may set, reset or re-secure it.
constexpr char kEventAccess[] = "D:(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x100000;;;WD)";

}  // namespace

const char* gina_log_path() {
  return g_log_path;
}

void set_gina_log_path(HINSTANCE instance) {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(instance, path, sizeof path);
  if (length == 0 || length >= sizeof path) return;
  char* name = path;
  for (char* at = path; *at; ++at)
    if (*at == '\\' || *at == '/') name = at + 1;
  constexpr char kLog[] = "log\\gina.log";
  if (static_cast<size_t>(name - path) + sizeof kLog > sizeof path) return;
  std::memcpy(name, kLog, sizeof kLog);
  std::memcpy(g_log_path, path, sizeof path);
}

HANDLE gina_event() {
  return g_event;
}

void create_gina_event() {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, TRUE};
  // Without the descriptor the event gets the default security.
  if (ConvertStringSecurityDescriptorToSecurityDescriptorA(kEventAccess, SDDL_REVISION_1,
                                                           &descriptor, nullptr))
    attributes.lpSecurityDescriptor = descriptor;
  g_event = CreateEventA(&attributes, TRUE, FALSE, "hb_gina_event");
  if (descriptor) LocalFree(descriptor);
}

void close_gina_event() {
  if (g_event) CloseHandle(g_event);
  g_event = nullptr;
}
