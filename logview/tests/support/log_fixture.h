// hb_log's module as its tests use it, the real engine bound as hb_log
// binds it, and small builders of columns and requests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "columns/field_info.h"
#include "counting_engine.h"
#include "fields/custom_field_info.h"
#include "interfaces/harbelt_data.h"

namespace logtest {

// The test program's instance, which carries hb_log's string table and
// icons, as the module's; a fresh folder of the test's root as the
// module's folder, holding "hb_log.ini".
class LogModule : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string ini_path() const { return folder + "hb_log.ini"; }
  // A key of "Settings" in hb_log.ini; "<none>" when it is missing.
  std::string setting(const char* key) const;
  // Writes a key of "Settings"; null deletes it.
  void set_setting(const char* key, const char* value) const;

  std::string folder;
};

struct column_spec {
  const char* caption;
  int32_t field_id;
  uint32_t type_code;
};
// Makes a table through harbelt_data2.
void create_table(harbelt_data2* engine, const char* name, std::vector<column_spec> columns);
// Adds one record through a record set: field ids with their bytes.
void add_record(harbelt_data2* engine, const char* table,
                std::vector<std::pair<uint32_t, std::vector<uint8_t>>> fields);

// The real engine (hb_data.dll copied into the module's folder, loaded and
// opened by bind_data_engine, over the real driver manager and driver) with
// the tables "process", "dns_entries" and "context_reason".
class LogDatabase : public LogModule {
 protected:
  void SetUp() override;
  void TearDown() override;

  void add_process(const GUID& id, const char* path);
  // An address as the log stores it: the first octet first.
  void add_dns(const uint8_t (&address)[4], const char* name);
  void add_reason(int32_t code, const char* text, bool with_rule = true);
  // Binds the counting proxy around the engine in its place.
  void bind_counting();

  harbelt_data2* engine = nullptr;  // the test's own reference
  std::unique_ptr<counting_engine> counting;
};

// A typed field of a display type token, owned by a column bound under an
// alias, as parse_definition would make them.
struct owned_field {
  explicit owned_field(const char* token, const char* alias = "fld_3_7");
  field_info column;
  std::unique_ptr<custom_field_info> field;
};

// A request whose value is given in it, with a text buffer of text_size
// bytes filled with "#" and ended by a NUL at its last byte.
struct value_request {
  value_request(std::vector<uint8_t> bytes, uint32_t mode, uint32_t text_size = 4096);
  value_request(const value_request&) = delete;
  std::string text() const { return std::string(buffer.data()); }
  std::vector<uint8_t> value;
  std::vector<char> buffer;
  field_value_request request;
};

std::vector<uint8_t> bytes_of(const std::string& text);
template <class T>
std::vector<uint8_t> bytes_of_value(const T& value) {
  const auto* p = reinterpret_cast<const uint8_t*>(&value);
  return std::vector<uint8_t>(p, p + sizeof value);
}

}  // namespace logtest
