// Starting, stopping and querying services: the launched programs, the
// stops a test times, the status and the configuration query.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

#include "core/clock.h"
#include "core/last_error.h"
#include "core/peers.h"
#include "services/scm_handles.h"
#include "services/service_config.h"

namespace hb::svc {
namespace {

// Starts, stops and reports on services, joining the configuration from read_config with the state
// kept in the table. StartServiceA makes the checks and leaves the change to start_service, which
// the restart also calls for automatic services. A service either has a process, launched from its
// command line, or is merely marked as running; ControlService tells the two apart by the pid.
// Both status calls end in fill_status.
bool is_driver(DWORD type) { return (type & (SERVICE_KERNEL_DRIVER | SERVICE_FILE_SYSTEM_DRIVER)) != 0; }

// An empty argument becomes a pair of quotes, without which it would vanish from the command line.
// A text such as say "hi" is wrapped whole, with a backslash before each inner quote.
std::string quoted(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  for (char c : arg) out += c == '"' ? std::string("\\\"") : std::string(1, c);
  return out + "\"";
}

// The program's command line: the image path as configured (a path with
// blanks and no quotes is one program), then the start arguments.
std::string command_line(const service_config& c, const std::vector<std::string>& arguments) {
  std::string line = c.image_path;
  // Quoted only when the whole text names an existing file. So /opt/my app/run is kept together if
  // it exists, while /opt/run -x, which is no file, keeps its switch as a separate argument.
  if (!line.empty() && line[0] != '"' && ::access(line.c_str(), F_OK) == 0) line = quoted(line);
  for (auto& a : arguments) line += " " + quoted(a);
  return line;
}

bool launch(const service_config& c, service_state& s) {
  std::string line = command_line(c, s.arguments);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  // CreateProcessA may write into the command line, so it gets the string's own buffer and not a
  // constant one.
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  s.pid = static_cast<int32_t>(pi.dwProcessId);
  s.pid_started = process_start_time(s.pid);
  // Closing the handles does not end the program; from here on it is known by its pid and start
  // time.
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

// A null state counts as stopped. The fields not set below report 0, and a stop is accepted only
// while running.
void fill_status(const service_config& c, const service_state* s, SERVICE_STATUS& st) {
  std::memset(&st, 0, sizeof st);
  st.dwServiceType = c.type;
  st.dwCurrentState = s ? s->state : SERVICE_STOPPED;
  st.dwControlsAccepted = st.dwCurrentState == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
}

}  // namespace

// On false the state is unchanged, but the arguments are already replaced and the pid is 0.
// Clearing the pid first keeps an old process from being signalled later for a driver or for a
// service that launches nothing.
bool start_service(const service_config& c, service_state& s, std::vector<std::string> arguments) {
  s.arguments = std::move(arguments);
  s.pid = 0;
  s.pid_started = 0;
  if (c.launch && !is_driver(c.type) && !launch(c, s)) return false;
  s.state = SERVICE_RUNNING;
  return true;
}

}  // namespace hb::svc

using namespace hb;
using namespace hb::svc;

BOOL WINAPI StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs, LPCSTR* lpServiceArgVectors) {
  auto o = service_of(hService);
  if (!o) return FALSE;
  if (dwNumServiceArgs > 256 || (dwNumServiceArgs && !lpServiceArgVectors))
    return fail(ERROR_INVALID_PARAMETER, FALSE);
  std::vector<std::string> arguments;
  // A null entry becomes an empty argument, so the ones after it keep their positions.
  for (DWORD i = 0; i < dwNumServiceArgs; ++i) arguments.emplace_back(lpServiceArgVectors[i] ? lpServiceArgVectors[i] : "");
  service_config c;
  if (!read_config(o->service, c)) return fail(ERROR_SERVICE_DOES_NOT_EXIST, FALSE);
  if (c.start == SERVICE_DISABLED) return fail(ERROR_SERVICE_DISABLED, FALSE);
  return change_table([&](service_table& t) {
    service_state* s = t.find(o->service);
    if (!s) return fail(ERROR_SERVICE_DOES_NOT_EXIST, false);
    if (s->deleted) return fail(ERROR_SERVICE_MARKED_FOR_DELETE, false);
    // A service that is still stop pending gets this answer too.
    if (s->state != SERVICE_STOPPED) return fail(ERROR_SERVICE_ALREADY_RUNNING, false);
    return start_service(c, *s, std::move(arguments));
  });
}

BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
  auto o = service_of(hService);
  if (!o) return FALSE;
  if (!lpServiceStatus) return fail(ERROR_INVALID_PARAMETER, FALSE);
  if (dwControl != SERVICE_CONTROL_STOP && dwControl != SERVICE_CONTROL_INTERROGATE)
    return fail(ERROR_INVALID_SERVICE_CONTROL, FALSE);
  service_config c;
  if (!read_config(o->service, c)) return fail(ERROR_SERVICE_DOES_NOT_EXIST, FALSE);
  // The status is filled from a copy, because s points into a table that is only at hand inside
  // the lambda.
  service_state copy;
  bool ok = change_table([&](service_table& t) {
    service_state* s = t.find(o->service);
    if (!s || s->state == SERVICE_STOPPED) return fail(ERROR_SERVICE_NOT_ACTIVE, false);
    if (dwControl == SERVICE_CONTROL_STOP) {
      // A second stop while the first is pending ends here. An interrogation skips this block and
      // changes nothing.
      if (s->state != SERVICE_RUNNING) return fail(ERROR_SERVICE_CANNOT_ACCEPT_CTRL, false);
      if (s->pid) {
        // The program leaves its loops on the signal; the service is
        // stopped when it has ended.
        ::kill(s->pid, SIGTERM);
        s->state = SERVICE_STOP_PENDING;
      } else if (s->stop_ms == 0) {
        s->state = SERVICE_STOPPED;
      } else {
        s->state = SERVICE_STOP_PENDING;
        // A due time of 0 means none is set. With a stop time of 500 and the clock at 10000 the
        // service is due at 10500.
        s->stop_due = s->stop_ms == kStopNever ? 0 : clock_now_ms() + s->stop_ms;
      }
    }
    copy = *s;
    return true;
  });
  if (!ok) return FALSE;
  fill_status(c, &copy, *lpServiceStatus);
  return TRUE;
}

BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus) {
  auto o = service_of(hService);
  if (!o) return FALSE;
  if (!lpServiceStatus) return fail(ERROR_INVALID_PARAMETER, FALSE);
  service_config c;
  if (!read_config(o->service, c)) return fail(ERROR_SERVICE_DOES_NOT_EXIST, FALSE);
  service_table t;
  if (!read_table(t)) return FALSE;
  // A service without an entry in the table is reported as stopped, not as an error.
  fill_status(c, t.find(o->service), *lpServiceStatus);
  return TRUE;
}

BOOL WINAPI QueryServiceConfigA(SC_HANDLE hService, LPQUERY_SERVICE_CONFIGA lpServiceConfig, DWORD cbBufSize,
                                LPDWORD pcbBytesNeeded) {
  auto o = service_of(hService);
  if (!o) return FALSE;
  if (!pcbBytesNeeded) return fail(ERROR_INVALID_PARAMETER, FALSE);
  service_config c;
  if (!read_config(o->service, c)) return fail(ERROR_SERVICE_DOES_NOT_EXIST, FALSE);
  std::string dependencies;
  // Dependencies a and b become "a\0b\0\0", and no dependencies a single NUL. These NULs count in
  // the string's size.
  for (auto& d : c.dependencies) dependencies += d + '\0';
  dependencies += '\0';
  const std::string* texts[] = {&c.image_path, &c.group, &dependencies, &c.object_name, &c.display_name};
  size_t needed = sizeof(QUERY_SERVICE_CONFIGA);
  // Index 2 is the dependencies, which carry their own end; the other texts need one byte more for
  // theirs.
  for (size_t i = 0; i < std::size(texts); ++i) needed += texts[i]->size() + (i == 2 ? 0 : 1);
  *pcbBytesNeeded = static_cast<DWORD>(needed);
  // The needed size is already written, so a first call with no buffer fails but tells the caller
  // how much to allocate.
  if (!lpServiceConfig || cbBufSize < needed) return fail(ERROR_INSUFFICIENT_BUFFER, FALSE);
  auto* out = lpServiceConfig;
  out->dwServiceType = c.type;
  out->dwStartType = c.start;
  out->dwErrorControl = c.error_control;
  out->dwTagId = 0;
  // The texts are packed right behind the structure and its pointers lead into the same buffer, so
  // they hold only as long as the caller keeps that buffer in place.
  char* at = reinterpret_cast<char*>(out + 1);
  LPSTR* fields[] = {&out->lpBinaryPathName, &out->lpLoadOrderGroup, &out->lpDependencies,
                     &out->lpServiceStartName, &out->lpDisplayName};
  // fields must list its members in the order of texts, since one index serves both.
  for (size_t i = 0; i < std::size(texts); ++i) {
    *fields[i] = at;
    size_t n = texts[i]->size() + (i == 2 ? 0 : 1);
    std::memcpy(at, texts[i]->c_str(), n);
    at += n;
  }
  return TRUE;
}
