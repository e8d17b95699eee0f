// What the grid keeps of the live log: rows of records that arrived while
// live, new versions of record-set rows the host reported as changed, and
// the requests and results waiting for the grid's timer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grid/row_cache.h"
#include "grid/virtual_query.h"

class field_info;

// A request for one record, waiting to be sent.
class sql_exec_delay {
 public:
  virtual ~sql_exec_delay() = default;
  std::vector<uint8_t> echo;
  std::string sql;
};

// A copy of the live-records section, waiting to become a row.
class fetch_result_delay {
 public:
  virtual ~fetch_result_delay() = default;
  std::vector<uint8_t> data;
};


// The echo block sent with every request and returned with its result.
struct live_echo {
  uint32_t kind = 0;  // 1 new record, 2 changed record
  uint32_t record_id = 0;
  uint32_t generation = 0;
};
static_assert(sizeof(live_echo) == 12);

// One field block of a checked result.
struct live_field {
  uint32_t field_id = 0;
  uint32_t type_code = 0;
  const char* label = nullptr;  // terminated within its 64 bytes
  const uint8_t* value = nullptr;
  uint32_t length = 0;
};

// A live-records section copy read with every offset checked.
struct live_result {
  uint32_t status = 0;
  live_echo echo;
  bool has_echo = false;  // the echo is exactly 12 bytes
  std::vector<live_field> fields;
};

struct live_row_maps {
  std::map<uint32_t, std::unique_ptr<row_cache>> rows;  // by record id; L = rows.size()
  std::map<int32_t, row_cache*> index;                  // the same rows by live row number
  std::map<uint32_t, std::unique_ptr<row_cache>> changed;  // by record id
  std::vector<std::unique_ptr<sql_exec_delay>> pending_sql;
  std::vector<std::unique_ptr<fetch_result_delay>> pending_results;
  // Reused from result to result, so that taking one allocates little:
  // drained copies for the next results, the checked read, the record.
  std::vector<std::unique_ptr<fetch_result_delay>> spare_results;
  std::vector<std::unique_ptr<fetch_result_delay>> draining;
  live_result fetched;
  virtual_query record;
  std::vector<field_info*> columns_by_index;
};

// Reads a copy of the live-records section. False, with nothing kept,
// when any part lies outside the copy: an echo over 1025 bytes or beyond
// the copy, more fields than max_fields, a block past the end, a label
// without its terminator.
bool read_live_result(const uint8_t* data, size_t length, size_t max_fields, live_result& out);

// The table name of a record-change section copy, or false when it is not
// terminated within its 1025 bytes.
bool read_change_table(const uint8_t* section, size_t length, std::string& table);

// The request for one record: the statement's head, " where ", its where
// part followed by " and " when it has one, then " (key=id) "; its order
// part is dropped. False for a statement with " join " or " group " or
// with more than one " where " outside its literals.
bool build_record_request(const std::string& sql, const std::string& key_alias, int32_t id, std::string& out);
