// What the statistics pane's tests share: a pane whose host is a fake that
// records the programs it is asked to start, and the wall clock set to noon
// (UTC) of a date, so the local date is that date in every time zone the
// machines use.
#pragma once

#include <string>
#include <vector>

#include <hb_testing.h>
#include <windows.h>

#include "interfaces/engine_runtime.h"
#include "plugin_fw/stat/stat_view.h"

namespace stattest {

struct fake_host final : harbelt_core {
  struct start {
    std::string program, command_line;
  };
  std::vector<start> starts;
  std::vector<int> queries;

  void notify(const GUID&, int, const void*, uint32_t) override {}
  void* get_plugin(const GUID&, const GUID&) override { return nullptr; }
  int32_t query(int code, const void* input, uint32_t size, void*, uint32_t) override {
    queries.push_back(code);
    if (code == kHostQueryStartProgram && input && size == sizeof(process_start_record)) {
      auto* record = static_cast<const process_start_record*>(input);
      starts.push_back({record->program ? record->program : "",
                        record->command_line ? record->command_line : ""});
    }
    return 1;
  }
};

struct test_view : stat_view {
  explicit test_view(const char* node, harbelt_core* host_in = nullptr) : host(host_in) {
    log_node = node;
  }
  harbelt_core* get_host() override { return host; }
  harbelt_core* host;
};

inline void set_date(WORD year, WORD month, WORD day) {
  SYSTEMTIME utc{};
  utc.wYear = year;
  utc.wMonth = month;
  utc.wDay = day;
  utc.wHour = 12;
  HbSetSystemTime(&utc);
}

inline stat_stamps stamps_today() {
  SYSTEMTIME local{};
  GetLocalTime(&local);
  return stamps_of(local);
}

inline DWORD registry_value(const char* node, const char* name) {
  std::string key = std::string("Software\\Quellor\\Harbelt Firewall\\Counters\\") + node;
  DWORD value = 0xFFFFFFFF, size = sizeof value;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return value;
  RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(opened);
  return value;
}

}  // namespace stattest
