// The states of the machine's services: one record file of the root
// ("system32/config/services.state" in the Windows folder), changed
// atomically across processes (lock, write, rename) and read with every
// count and length checked. The configuration is in the registry
// (service_config.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "win/types.h"

namespace hb::svc {

// "Never": a stop that does not end until the next restart.
constexpr uint32_t kStopNever = 0xFFFFFFFFu;

// A process's hold of handles to one service.
struct holder {
  int32_t pid = 0;
  uint32_t count = 0;
  uint64_t started = 0;
};

struct service_state {
  std::string name;            // as created
  uint32_t state = 1;          // SERVICE_STOPPED
  bool deleted = false;        // marked for deletion
  int32_t pid = 0;             // the launched program, 0 when none
  uint64_t pid_started = 0;
  uint64_t stop_due = 0;       // clock ms at which a pending stop ends
  uint32_t stop_ms = 0;        // how long a stop takes (kStopNever: never)
  std::vector<std::string> arguments;  // of the last start
  std::vector<holder> holders;
};

inline service_state new_state(const std::string& name) {
  service_state s;
  s.name = name;
  return s;
}

struct service_table {
  std::vector<service_state> services;
  service_state* find(const std::string& name);
};

// The record's path in the root.
std::string state_path();

// Reads the table as it is; false (ERROR_FILE_CORRUPT set) when the file is
// damaged. A missing file is an empty table.
bool read_table(service_table& table);
// Runs change on the table under the record's lock and writes the result
// when change returns true. Dead holders are dropped and ended programs
// and due stops brought up to date first; services marked for deletion
// that are stopped and unheld go afterwards. The damaged record is refused
// (false, ERROR_FILE_CORRUPT) unless `replace_damaged`.
bool change_table(const std::function<bool(service_table&)>& change, bool replace_damaged = false);

// Encoding, for the tests of the reader.
std::string encode_table(const service_table& table);
bool decode_table(const std::string& bytes, service_table& table);

}  // namespace hb::svc
