// The event logs' records: one file per log in the root
// ("system32/config/<log>.evt" in the Windows folder), appended atomically
// across processes (lock, write, rename) and read with every count and
// length checked; a damaged log is refused, never followed or overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hb::evt {

struct event_record {
  uint32_t number = 0;  // 1 for the log's first record
  uint64_t time = 0;    // seconds since 1970, UTC
  uint16_t type = 0, category = 0;
  uint32_t id = 0;
  std::string source;
  std::vector<std::string> strings;
  std::string data;
};

// Whether a log's name may name a file of the root.
bool valid_log_name(const std::string& log);
std::string log_path(const std::string& log);

// Appends the record (numbered here); false with the last error set
// (ERROR_FILE_CORRUPT for a damaged log).
bool append_record(const std::string& log, event_record record);
// Every record of the log; false with ERROR_FILE_CORRUPT for a damaged log.
// A missing log has none.
bool read_records(const std::string& log, std::vector<event_record>& records);

std::string encode_log(const std::vector<event_record>& records);
bool decode_log(const std::string& bytes, std::vector<event_record>& records);

}  // namespace hb::evt
