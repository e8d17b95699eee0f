// The machine's restart: the pending renames played, every service reset to
// what its start type gives, the restart recorded; and ExitWindowsEx, which
// only records that a restart was asked for.
#include <signal.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <hb_testing.h>

#include "core/last_error.h"
#include "core/root.h"
#include "services/scm_handles.h"
#include "services/service_config.h"

namespace hb::svc {
namespace {

// Imitates a restart for tests and keeps what they ask about in text files under the Windows
// directory, one line for each event. HbRestartMachine does the work and adds a line that
// HbRestartCount counts. ExitWindowsEx leaves services and files alone; its line is read back by
// HbExitWindowsRequest, and a test that wants the restart calls HbRestartMachine itself. The
// remaining functions set a service's stop time in the shared table or print that table beside the
// configuration.
std::string requests_path() { return windows_dir() + "/restart-requests.txt"; }
std::string restarts_path() { return windows_dir() + "/restarts.txt"; }

const char* state_name(uint32_t state) {
  switch (state) {
    case SERVICE_STOPPED: return "stopped";
    case SERVICE_START_PENDING: return "start pending";
    case SERVICE_STOP_PENDING: return "stop pending";
    case SERVICE_RUNNING: return "running";
    default: return "unknown";
  }
}

// Every configured service in the state its start type gives; holds of
// processes that still run stay. Services marked for deletion are gone.
int reset_services() {
  int running = 0;
  change_table(
      [&](service_table& t) {
        // Must come before configured_services is read: a marked service whose configuration was
        // still there would be added again below as a fresh one.
        for (auto& s : t.services)
          if (s.deleted) {
            delete_config(s.name);
            s.holders.clear();
          }
        std::erase_if(t.services, [](const service_state& s) { return s.deleted; });
        for (const std::string& name : configured_services()) {
          service_config c;
          if (!read_config(name, c)) continue;
          service_state* s = t.find(name);
          if (!s) {
            t.services.push_back(new_state(name));
            // Taken after push_back, which may move the whole vector.
            s = &t.services.back();
          }
          // The test for 0 matters, since kill with 0 signals the caller's whole process group.
          if (s->pid) ::kill(s->pid, SIGTERM);  // the old boot's program ends with it
          // Set before the start below, because start_service leaves the state alone when a launch
          // fails; such a service then stays stopped.
          s->state = SERVICE_STOPPED;
          s->pid = 0;
          s->pid_started = 0;
          // Boot, system and automatic starts are 0, 1 and 2, so demand (3) and disabled (4)
          // services stay stopped. Only starts that succeed are counted.
          if (c.start <= SERVICE_AUTO_START && start_service(c, *s, {})) ++running;
        }
        return true;
      },
      true);
  return running;
}

}  // namespace
}  // namespace hb::svc

using namespace hb;
using namespace hb::svc;

// The renames come first, so that a program started by reset_services is found under its new name.
int HbRestartMachine(void) {
  int renamed = HbApplyPendingRenames();
  int running = reset_services();
  std::ofstream(restarts_path(), std::ios::app) << "restart: " << renamed << " renamed, " << running << " running\n";
  return renamed;
}

// Without a file the first read fails and the count is 0.
int HbRestartCount(void) {
  std::ifstream in(restarts_path());
  std::string line;
  int n = 0;
  while (std::getline(in, line)) ++n;
  return n;
}

BOOL WINAPI ExitWindowsEx(UINT uFlags, DWORD dwReason) {
  std::ofstream out(requests_path(), std::ios::app);
  out << uFlags << ' ' << dwReason << '\n';
  if (!out) return fail(ERROR_WRITE_FAULT, FALSE);
  set_last_error(ERROR_SUCCESS);
  return TRUE;
}

// Returns the number of requests whatever the index, so -1 merely counts them. flags and reason
// may be null, and stay untouched when the index is out of range or its line does not hold two
// numbers.
int HbExitWindowsRequest(int index, UINT* flags, DWORD* reason) {
  std::ifstream in(requests_path());
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (n == index) {
      unsigned long f = 0, r = 0;
      if (std::sscanf(line.c_str(), "%lu %lu", &f, &r) == 2) {
        if (flags) *flags = static_cast<UINT>(f);
        if (reason) *reason = static_cast<DWORD>(r);
      }
    }
    ++n;
  }
  return n;
}

void HbSetServiceStopTime(LPCSTR name, DWORD ms) {
  if (!name) return;
  std::string wanted = name;
  change_table([&](service_table& t) {
    service_state* s = t.find(wanted);
    if (!s) {
      t.services.push_back(new_state(wanted));
      s = &t.services.back();
    }
    // ControlService looks at this only for a service without a process: 0 stops it at once,
    // kStopNever leaves it stop pending with no due time.
    s->stop_ms = ms == INFINITE ? kStopNever : ms;
    return true;
  });
}

// Returns the length of the full text without its NUL, even when the buffer was too small or null,
// so a caller can ask first and then allocate one byte more.
DWORD HbDescribeServices(LPSTR buffer, DWORD size) {
  service_table t;
  bool readable = read_table(t);
  std::ostringstream out;
  if (!readable) out << "(the state record is damaged: every service shows stopped)\n";
  for (const std::string& name : configured_services()) {
    service_config c;
    if (!read_config(name, c)) continue;
    const service_state* s = t.find(name);
    out << name << ": " << state_name(s ? s->state : SERVICE_STOPPED);
    out << (c.start <= SERVICE_AUTO_START ? ", automatic" : c.start == SERVICE_DEMAND_START ? ", demand" : ", disabled");
    out << ((c.type & (SERVICE_KERNEL_DRIVER | SERVICE_FILE_SYSTEM_DRIVER)) ? ", driver" : ", program");
    if (s && s->pid) out << ", pid " << s->pid;
    if (s && s->deleted) out << ", marked for deletion";
    out << ", \"" << c.image_path << "\"";
    if (s && !s->arguments.empty()) {
      out << ", arguments";
      for (auto& a : s->arguments) out << " \"" << a << "\"";
    }
    out << '\n';
  }
  std::string text = out.str();
  if (buffer && size > 0) {
    // One byte is kept for the NUL: ten characters into a buffer of 4 copy three, and the result
    // is still 10.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
  }
  return static_cast<DWORD>(text.size());
}
