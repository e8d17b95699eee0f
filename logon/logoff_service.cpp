// on_logoff's work: the firewall service started at log-off when it is set
// to start automatically and is not running.
#include <memory>
#include <new>

#include <windows.h>

#include "base/trace_log.h"
#include "logon_state.h"

namespace {

constexpr char kServiceName[] = "HarbeltFirewall";

// Closes each handle once, on every path.
struct service_handles {
  SC_HANDLE manager = nullptr;
  SC_HANDLE service = nullptr;
  ~service_handles() {
    if (service) CloseServiceHandle(service);
    if (manager) CloseServiceHandle(manager);
  }
};

void trace_error(long step) {
  trace_log::write(gina_log_path(), "[on_logoff] error: %ld / last_err:%d", step,
                   static_cast<int>(GetLastError()));
}

void start_if_stopped(SC_HANDLE service, const SERVICE_STATUS& status,
                      const QUERY_SERVICE_CONFIGA& config) {
  if (config.dwStartType != SERVICE_AUTO_START) {
    trace_log::write(gina_log_path(), "[-][on_logoff] no autostartmode set for service");
  } else if (status.dwCurrentState == SERVICE_RUNNING) {
    trace_log::write(gina_log_path(), "[-][on_logoff] service is already started");
  } else {
    LPCSTR arguments[] = {"/service"};
    if (StartServiceA(service, 1, arguments))
      trace_log::write(gina_log_path(), "[+][on_logoff] service was started");
    else
      trace_log::write(gina_log_path(), "[-][on_logoff] service wasn't started. last_err:%d",
                       static_cast<int>(GetLastError()));
  }
}

}  // namespace

void start_firewall_service() {
  service_handles h;
  h.manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!h.manager) return trace_error(2);
  h.service = OpenServiceA(h.manager, kServiceName, SERVICE_ALL_ACCESS);
  if (!h.service) return trace_error(3);
  SERVICE_STATUS status{};
  DWORD needed = 0;
  // The size query must fail for want of room: a success tells nothing. A
  // failure of another kind leaves the size 0, and the query that follows
  // fails in its own step.
  if (!QueryServiceStatus(h.service, &status) || QueryServiceConfigA(h.service, nullptr, 0, &needed))
    return trace_error(4);
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
  if (!buffer) return trace_error(6);
  auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGA*>(buffer.get());
  if (!QueryServiceConfigA(h.service, config, needed, &needed)) return trace_error(7);
  start_if_stopped(h.service, status, *config);
}
