// Columns bound from the real engine's record set over a table of every
// storable type: the default definitions their database types give, and
// every display type over them through "Fields" definitions.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "columns/field_info.h"
#include "interfaces/field_types.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// One column per storable type: field id, type code, a stored value.
struct stored_column {
  uint32_t field_id;
  uint32_t type_code;
  std::vector<uint8_t> value;
};

const GUID kRule = {0x0A0B0C0D, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

std::vector<stored_column> stored_columns() {
  return {
      {2, field_type::byte, {200}},
      {3, field_type::character, {'x'}},
      {4, field_type::word, bytes_of_value(uint16_t(443))},
      {5, field_type::short_int, bytes_of_value(int16_t(-2))},
      {6, field_type::dword, bytes_of_value(uint32_t(0x52))},
      {7, field_type::long_int, bytes_of_value(int32_t(1536))},
      {8, field_type::ip_address, {192, 168, 0, 1}},
      {9, field_type::string, bytes_of("C:\\Apps\\tool.exe")},
      {10, field_type::binary, {0xAB, 0x01}},
      {11, field_type::date_time, bytes_of_value(38547.5)},
      {12, field_type::guid, bytes_of_value(kRule)},
  };
}

class ColumnTypes : public LogDatabase {
 protected:
  void SetUp() override {
    LogDatabase::SetUp();
    std::vector<column_spec> specs;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> fields;
    // Every caption is made before any is pointed at: a growing vector
    // moves short strings along with their characters.
    captions.clear();
    for (const stored_column& c : stored_columns()) captions.push_back("Column " + std::to_string(c.field_id));
    size_t at = 0;
    for (const stored_column& c : stored_columns()) {
      specs.push_back({captions[at++].c_str(), static_cast<int32_t>(c.field_id), c.type_code});
      fields.push_back({c.field_id, c.value});
    }
    create_table(engine, "every_type", specs);
    add_record(engine, "every_type", fields);
    ASSERT_EQ(engine->open_query("select * from every_type", query_flag::read_only, &records), 0);
    ASSERT_EQ(records->move_first(), 0);
  }
  void TearDown() override {
    columns.clear();
    if (records) records->Release();
    LogDatabase::TearDown();
  }
  // Binds every column of the record set as the grid does, then loads it.
  void bind_all() {
    int count = 0;
    ASSERT_EQ(records->get_field_count(&count), 0);
    for (int i = 0; i < count; ++i) {
      field_description description;
      column_names names;
      ASSERT_EQ(records->get_field_description(i, &description), 0);
      ASSERT_EQ(records->get_column_names_by_index(i, &names), 0);
      auto* column = new field_info;
      ASSERT_TRUE(column->bind_column(i, &description, &names));
      columns.add(column);
      column->set_column_list(&columns);
      column->load("");
    }
  }
  field_info* column_of(uint32_t field_id) {
    for (auto* n = columns.first; n; n = n->next)
      if (n->data->get_field_id() == static_cast<int32_t>(field_id)) return n->data;
    return nullptr;
  }
  std::string cell(field_info* column) {
    uint8_t value[4096];
    char text[4096] = {};
    field_value_request request;
    request.value = value;
    request.value_length = sizeof value;
    request.text = text;
    request.text_size = sizeof text;
    request.mode = value_mode::cell;
    request.record = records;
    if (!column->get_text(&request)) return "<false>";
    return text;
  }

  std::vector<std::string> captions;
  harbelt_log2* records = nullptr;
  field_info_list columns;
};

// Each storable type is keyed by its field id and defined from its
// database type; defined columns show their values.
TEST_F(ColumnTypes, DefaultsFollowTheDatabaseTypes) {
  bind_all();
  struct default_case {
    uint32_t field_id;
    bool defined;
    const char* text;  // null: not asked
  };
  const default_case cases[] = {
      {2, true, "200"},
      {4, true, "443"},
      {5, true, nullptr},
      {6, true, "82"},
      {7, true, "1536"},
      {8, true, nullptr},
      {9, true, "C:\\Apps\\tool.exe"},
      {10, false, nullptr},
      {11, true, nullptr},
      {12, true, "{0A0B0C0D-0001-0002-0304-05060708090A}"},
  };
  for (const default_case& c : cases) {
    field_info* column = column_of(c.field_id);
    ASSERT_NE(column, nullptr) << c.field_id;
    SCOPED_TRACE(std::string(column->get_alias().c_str()) + " " +
                 column->get_db_type_name().c_str());
    EXPECT_STREQ(column->get_key().c_str(), std::to_string(c.field_id).c_str());
    EXPECT_EQ(column->is_defined(), c.defined);
    if (c.text) {
      EXPECT_EQ(cell(column), c.text);
    }
  }
}

// The display types over the stored columns, from "Fields" definitions.
TEST_F(ColumnTypes, DisplayTypesOverStoredColumns) {
  struct display_case {
    uint32_t field_id;
    const char* token;
    const char* text;
  };
  const display_case cases[] = {
      {7, "TEXT_INTEGER", "1536"},
      {11, "TEXT_DOUBLE", "38547.500000"},
      {7, "TEXT_PORT", "1536"},
      {2, "TEXT_PROTOCOL", "Protocol (200)"},
      {6, "TEXT_DIRECTION", "OUT REFUSED CLOSING "},
      {6, "TEXT_STATE", "OUT REFUSED CLOSING "},
      {5, "TEXT_REASON", "Reason 65534"},
      {11, "TEXT_TIMESPAN", "38547 day(s) 12:00:00"},
      {7, "TEXT_DATASIZE", "1.5 KB"},
      {7, "TEXT_DATASPEED", "1.5 KB/s"},
      {9, "TEXT_FILENAME", "tool.exe"},
      {8, "TEXT_IPADD_RAW", "192.168.0.1"},
      {9, "TEXT_APP_EXT", ".c:\\apps\\tool.exe"},
      {12, "TEXT_PROCESS", "n/a"},
  };
  set_setting("ResolveIP", "no");
  for (const display_case& c : cases) {
    const std::string id = std::to_string(c.field_id);
    const std::string definition = std::string("\"Shown\", VISIBLE, 80, ") + c.token;
    WritePrivateProfileStringA("Fields", id.c_str(), definition.c_str(), ini_path().c_str());
    columns.clear();
    bind_all();
    field_info* column = column_of(c.field_id);
    ASSERT_NE(column, nullptr);
    EXPECT_NE(column->get_typed_field(), nullptr) << c.token;
    EXPECT_EQ(cell(column), c.text) << c.token;
  }
}

}  // namespace
}  // namespace logtest
