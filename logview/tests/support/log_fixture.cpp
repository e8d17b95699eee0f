// hb_log's test module, the real engine with the lookup tables, and request builders.
#include "log_fixture.h"

#include <hb_testing.h>

#include <cstring>
#include <filesystem>

#include "fields/field_factory.h"
#include "hb_test.h"
#include "interfaces/lookup_tables.h"
#include "module/engine_binding.h"
#include "module/log_testing.h"

namespace logtest {

// Builds the surroundings a log test runs in: a fresh folder with the test module's state reset,
// then, for database tests, a real engine with three lookup tables. The add_ helpers fill those
// tables through record sets, and bind_counting puts a recording proxy between the module and the
// engine. LogDatabase extends LogModule, so the module's setup runs first and its teardown last.
// The request and field builders at the end own the memory their pointers refer to.
void LogModule::SetUp() {
  HbRootPath();
  folder = hbtest::make_temp_dir("log") + "/";
  log_test_reset();
  log_test_set_module(GetModuleHandleA(nullptr), folder.c_str());
}

void LogModule::TearDown() {
  log_test_reset();
}

std::string LogModule::setting(const char* key) const {
  char value[1024] = {};
  GetPrivateProfileStringA("Settings", key, "<none>", value, sizeof value, ini_path().c_str());
  return value;
}

void LogModule::set_setting(const char* key, const char* value) const {
  WritePrivateProfileStringA("Settings", key, value, ini_path().c_str());
}

void create_table(harbelt_data2* engine, const char* name, std::vector<column_spec> columns) {
  // The table descriptor only points at this array, which therefore has to live until create_table
  // returns.
  std::vector<column_descriptor> descriptors(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    descriptors[i].caption = const_cast<char*>(columns[i].caption);
    descriptors[i].field_id = columns[i].field_id;
    descriptors[i].type_code = columns[i].type_code;
  }
  table_descriptor table;
  table.flags = table_flag::name | table_flag::columns;
  table.name = const_cast<char*>(name);
  table.column_count = static_cast<uint32_t>(descriptors.size());
  table.columns = descriptors.data();
  ASSERT_EQ(engine->create_table(&table, nullptr), 0) << name;
}

// Adds one record through a record set: field ids with their bytes.
void add_record(harbelt_data2* engine, const char* table,
                std::vector<std::pair<uint32_t, std::vector<uint8_t>>> fields) {
  harbelt_log2* records = nullptr;
  // The condition is false for every row, so the record set opens empty and serves just to append.
  std::string statement = std::string("select * from ") + table + " where 1 = 0";
  ASSERT_EQ(engine->open_query(statement.c_str(), 0, &records), 0);
  ASSERT_EQ(records->add_new(), 0);
  for (auto& [id, bytes] : fields)
    ASSERT_EQ(records->set_field(id, bytes.data(), static_cast<uint32_t>(bytes.size())), 0) << id;
  EXPECT_EQ(records->update(nullptr), 0);
  records->Release();
}

void LogDatabase::SetUp() {
  LogModule::SetUp();
  // Needs the folder LogModule::SetUp made, and must precede bind_data_engine.
  std::filesystem::copy_file(hbtest::out_dir() + "/hb_data.dll", folder + "hb_data.dll");
  ASSERT_EQ(bind_data_engine(), 0);
  engine = get_log_database();
  ASSERT_NE(engine, nullptr);
  create_table(engine, process_table::name,
               {{"Path", process_table::path_field, process_table::path_type},
                {"Process", process_table::id_field, process_table::id_type}});
  create_table(engine, dns_table::name,
               {{"Address", dns_table::address_field, dns_table::address_type},
                {"Host", dns_table::host_field, dns_table::host_type}});
  create_table(engine, reason_table::name,
               {{"Rule", reason_table::rule_field, reason_table::rule_type},
                {"Code", reason_table::code_field, reason_table::code_type},
                {"Text", reason_table::text_field, reason_table::text_type}});
}

void LogDatabase::TearDown() {
  // Unbinds the proxy before destroying it, so the module is not left with a dangling pointer; the
  // proxy then gives up its engine reference before the fixture releases its own.
  log_test_bind_engine(nullptr);
  counting.reset();
  release_log_database(engine);
  LogModule::TearDown();
}

void LogDatabase::add_process(const GUID& id, const char* path) {
  add_record(
      engine, process_table::name,
      {{process_table::path_field, bytes_of(path)}, {process_table::id_field, bytes_of_value(id)}});
}

void LogDatabase::add_dns(const uint8_t (&address)[4], const char* name) {
  add_record(engine, dns_table::name,
             {{dns_table::address_field, std::vector<uint8_t>(address, address + 4)},
              {dns_table::host_field, bytes_of(name)}});
}

void LogDatabase::add_reason(int32_t code, const char* text, bool with_rule) {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> fields = {
      {reason_table::code_field, bytes_of_value(code)}, {reason_table::text_field, bytes_of(text)}};
  // Without a rule the field is left unset rather than written as zeros.
  if (with_rule) {
    GUID rule{0x1234, 0x5678, 0x9abc, {1, 2, 3, 4, 5, 6, 7, 8}};
    fields.push_back({reason_table::rule_field, bytes_of_value(rule)});
  }
  add_record(engine, reason_table::name, std::move(fields));
}

void LogDatabase::bind_counting() {
  // The fixture's own engine pointer stays on the real engine, so rows added by the add_ helpers
  // do not appear among the recorded statements.
  counting = std::make_unique<counting_engine>(engine);
  log_test_bind_engine(counting.get());
}

owned_field::owned_field(const char* token, const char* alias) {
  field_description description;
  description.label = alias;
  description.field_id = 3;
  description.type_code = 7;
  column.bind_column(0, &description, nullptr);
  const field_type_token* entry = find_field_type_token(token);
  // An unknown token, or one without a create function, makes no field, and set_owner is then
  // skipped.
  if (entry && entry->create) field = entry->create();
  if (field) field->set_owner(&column);
}

value_request::value_request(std::vector<uint8_t> bytes, uint32_t mode, uint32_t text_size)
    : value(std::move(bytes)), buffer(text_size ? text_size : 1, '#') {
  buffer.back() = '\0';
  request.value = value.data();
  request.value_length = static_cast<uint32_t>(value.size());
  request.text = buffer.data();
  request.text_size = text_size;
  request.mode = mode;
}

std::vector<uint8_t> bytes_of(const std::string& text) {
  // No terminating zero is added: "ab" gives two bytes.
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace logtest
