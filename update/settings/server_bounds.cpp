// The bounds on what the update server sends: the install scripts' from
// the "Scripts" section of "update.ini", the transfers' receive time-out
// from "Download".
#include <afxwin.h>

#include "update/settings/engine_settings.h"
#include "update/settings/settings_steps.h"

namespace {

// A positive value of the key times unit, at most the 32-bit range; else
// the bound stays as it is.
void read_bound(CWinApp& app, const char* section, const char* key, uint32_t unit, uint32_t& bound) {
  const int value = static_cast<int>(app.GetProfileInt(section, key, 0));
  if (value <= 0) return;
  const uint64_t scaled = static_cast<uint64_t>(value) * unit;
  bound = scaled > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(scaled);
}

}  // namespace

void load_script_bounds(CWinApp& application) {
  engine_settings& s = settings();
  read_bound(application, "Scripts", "TimeLimit", 1000, s.script_time_limit_ms);
  read_bound(application, "Scripts", "DelayLimit", 1000, s.script_delay_limit_ms);
  read_bound(application, "Scripts", "MemoryLimit", 1u << 20, s.script_memory_limit);
}

void load_transfer_bounds(CWinApp& application) {
  read_bound(application, "Download", "ReceiveTimeout", 1000, settings().receive_timeout_ms);
}
