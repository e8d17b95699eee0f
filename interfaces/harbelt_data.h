// The engine interface every client works through: tables, record sets,
// maintenance. Results: 0 success, 1 failure (also when the connection is
// not open, where stated), E_INVALIDARG for a missing argument, E_FAIL.
#pragma once

#include <cstdint>

#include <windows.h>

#include "interfaces/engine_records.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_log.h"

// What get_engine_info hands out.
struct engine_info_record {
  uint32_t one = 1;
  uint32_t zero = 0;
  const char* module_name = "hb_data.dll";
  const char* description = "Harbelt DataBase Logging";
  uint8_t client_registered = 0;
};

// The record a client registers with (register_client): six 32-bit values
// that the engine keeps and hands back; it reads only the last, the
// version of its [PurgeTable] section.
struct client_record {
  uint32_t client_words[5] = {};  // the client's own
  uint32_t purge_table_version = 0;
};

// connect modes.
namespace connect_mode {
constexpr int close = 0;
constexpr int open = 1;
}  // namespace connect_mode

// open_query flags.
namespace query_flag {
constexpr uint32_t deferred = 1;   // hand the record set out without running it
constexpr uint32_t read_only = 2;  // read-only cursor
constexpr uint32_t no_cache = 4;   // do not cache the statement's table first
}  // namespace query_flag

// build_select: the buffer cannot hold the text.
constexpr int32_t result_buffer_short = 14;

class harbelt_data : public IUnknown {
 protected:
  ~harbelt_data() = default;
};

class harbelt_data2 : public harbelt_data {
 public:
  virtual int32_t get_engine_info(engine_info_record** out) = 0;
  virtual int32_t connect(int mode) = 0;
  virtual int32_t is_open(int* out) = 0;
  virtual int32_t get_table_info(raw_table_info* table, table_descriptor* descriptor) = 0;
  virtual int32_t get_table_info_by_name(table_descriptor* descriptor) = 0;
  virtual int32_t table_exists(const char* name) = 0;
  virtual int32_t register_client(const void* record) = 0;
  virtual int32_t get_client_record(void** out) = 0;
  virtual int32_t create_table(table_descriptor* descriptor, table_node** out) = 0;
  virtual int32_t drop_table(table_node* node) = 0;
  virtual int32_t add_columns(table_node* node, const column_descriptor* columns, uint32_t count) = 0;
  virtual int32_t drop_columns(table_node* node, const int32_t* field_ids, uint32_t count) = 0;
  virtual int32_t get_first_table(table_node** out) = 0;
  virtual int32_t get_next_table(raw_table_info** out, table_node** node) = 0;
  virtual int32_t refresh_table_cache() = 0;
  virtual int32_t open_query(const char* statement, uint32_t flags, harbelt_log2** out) = 0;
  virtual int32_t build_select(const char* table, char* buffer, uint32_t length) = 0;
  virtual int32_t update_table(table_descriptor* descriptor, table_node** out, uint32_t flags) = 0;
  virtual int32_t execute_sql(const char* statement, uint32_t unused) = 0;
  virtual int32_t format_column_name(uint32_t field_id, uint32_t type_code, char* buffer, uint32_t length) = 0;
  virtual int32_t start_cleaner(HWND parent, uint32_t unused) = 0;
  virtual int32_t create_database(HWND parent, uint32_t flags) = 0;
  virtual int32_t compact_database(HWND parent, uint32_t unused) = 0;
  virtual int32_t repair_database(HWND parent, uint32_t flags) = 0;
  virtual int32_t show_repair_progress(HWND parent, uint32_t flags) = 0;

 protected:
  ~harbelt_data2() = default;
};

// The engine's export "create_harbelt_data"; the caller owns the one
// reference.
using create_harbelt_data_fn = harbelt_data2* (*)();
