// The network fields: address, port, protocol, direction, state and reason
// texts, their operands against the real database, service names through
// the hb_cmn stand-in and without it, and direction and state icons.
#include <gtest/gtest.h>

#include <hb_testing.h>

#include <string>
#include <vector>

#include <commctrl.h>

#include "columns/field_info.h"
#include "fields/field_factory.h"
#include "hb_test.h"
#include "interfaces/field_types.h"
#include "log_fixture.h"
#include "module/log_testing.h"

namespace logtest {
namespace {

// Feeds raw column bytes to network fields and checks the cell texts, the operands for include and
// exclude filters, and the icons. The helpers create a field by its token, load its options and
// ask it through a value_request, whose mode chooses between text and operand. Options come from
// the settings and hb_cmn from the Paths key, so both must be set before the field that depends on
// them is used. Two tests run against a real database, one because a port's name depends on the
// protocol in the same row, the other to show that the port conditions select the right records.
constexpr char kPathsKey[] = "Software\\Quellor\\Harbelt Firewall\\Paths";

// The parameter type fixes the length at four bytes, whatever the type of the number passed in.
std::vector<uint8_t> le32(uint32_t v) {
  return bytes_of_value(v);
}

// The text a field writes for a value in a mode; "<false>" when it fails.
std::string text_of(owned_field& f, std::vector<uint8_t> value, uint32_t mode) {
  value_request v(std::move(value), mode);
  // The buffer starts as an empty text, so a field that answers true without writing anything
  // reads as "".
  v.buffer[0] = '\0';
  if (!f.field->format_value(&v.request)) return "<false>";
  return v.text();
}

// Makes a new field for each call, so the options are those in the settings at that moment.
std::string text_of(const char* token, std::vector<uint8_t> value, uint32_t mode) {
  owned_field f(token);
  f.field->load_options();
  return text_of(f, std::move(value), mode);
}

// hb_cmn.dll found through the engine's folder of the Paths key, or not at
// all.
void offer_hb_cmn(bool offered) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  if (offered) {
    // Only the folder of this path matters, because hb_cmn.dll is looked for beside the engine.
    const std::string engine = hbtest::out_dir() + "/engine.dll";
    RegSetValueExA(key, "engine.dll", 0, REG_SZ, reinterpret_cast<const BYTE*>(engine.c_str()),
                   static_cast<DWORD>(engine.size() + 1));
  } else {
    RegDeleteValueA(key, "engine.dll");
  }
  RegCloseKey(key);
}

// Texts and operands of the address, protocol, direction, state and size
// of number classes, without the database.
TEST_F(LogModule, NetworkTextsAndOperands) {
  // Set before the first field loads its options, so that addresses show as numbers and not as
  // host names.
  set_setting("ResolveIP", "no");
  offer_hb_cmn(false);
  struct network_case {
    const char* token;
    std::vector<uint8_t> value;
    uint32_t mode;
    const char* text;
  };
  // The bytes stand in the order they are written. As one number they are 0xC0A80001, or
  // 3232235521; read as a signed 32-bit value that is 3232235521 - 4294967296 = -1062731775, the
  // operand expected below.
  const std::vector<uint8_t> address = {192, 168, 0, 1};
  // A port above 32767 may be stored as a negative 16-bit number, so its operand lists both forms:
  // 40000 and 40000 - 65536 = -25536. In direction and state values 1 is IN, 2 is OUT, 0x10 adds
  // REFUSED and 0x40 adds CLOSING: 0x52 is 2 + 0x10 + 0x40, or 82 in its operand. A 3 in the low
  // part is neither direction and reads "?", and 0 reads "UNK".
  const network_case cases[] = {
      {"TEXT_IPADDR", address, value_mode::cell, "192.168.0.1"},
      {"TEXT_IPADDR", address, value_mode::include, "=-1062731775"},
      {"TEXT_IPADD_RAW", address, value_mode::cell, "192.168.0.1"},
      {"TEXT_IPADD_RAW", address, value_mode::exclude, "<>-1062731775"},
      {"TEXT_IPADD_RAW", {1, 2, 3}, value_mode::cell, "<false>"},
      {"TEXT_PROTOCOL", le32(6), value_mode::cell, "TCP"},
      {"TEXT_PROTOCOL", le32(1), value_mode::cell, "ICMP"},
      {"TEXT_PROTOCOL", le32(17), value_mode::cell, "UDP"},
      {"TEXT_PROTOCOL", le32(47), value_mode::cell, "Protocol (47)"},
      {"TEXT_PROTOCOL", bytes_of_value(uint64_t(6) | (uint64_t(1) << 32)), value_mode::cell,
       "Protocol (6)"},
      {"TEXT_PROTOCOL", le32(6), value_mode::exclude, "<>6"},
      {"TEXT_PORT", le32(80), value_mode::cell, "80"},
      {"TEXT_PORT", le32(40000), value_mode::cell, "40000"},
      {"TEXT_PORT", le32(80), value_mode::include, "=80"},
      {"TEXT_PORT", le32(40000), value_mode::include, " in (40000,-25536)"},
      {"TEXT_PORT", le32(40000), value_mode::exclude, " not in (40000,-25536)"},
      {"TEXT_PORT", le32(32767), value_mode::exclude, "<>32767"},
      {"TEXT_DIRECTION", le32(0x11), value_mode::cell, "IN REFUSED "},
      {"TEXT_DIRECTION", le32(0x42), value_mode::cell, "OUT CLOSING "},
      {"TEXT_DIRECTION", le32(3), value_mode::cell, "? "},
      {"TEXT_DIRECTION", le32(0), value_mode::cell, "UNK "},
      {"TEXT_STATE", le32(0x52), value_mode::cell, "OUT REFUSED CLOSING "},
      {"TEXT_STATE", le32(0x52), value_mode::include, "=82"},
      {"TEXT_DIRECTION", std::vector<uint8_t>(9, 0), value_mode::cell, "<false>"},
  };
  // An eight-byte protocol value with something in its upper half is not taken as the known
  // protocol 6, though the number shown is still its lower half.
  for (const network_case& c : cases)
    EXPECT_EQ(text_of(c.token, c.value, c.mode), c.text) << c.token << " mode " << c.mode;
  owned_field raw("TEXT_IPADD_RAW");
  EXPECT_FALSE(raw.field->allows_selection_filter());
}

// Direction words follow "ShowDirectionText", cut to the buffer; icons
// only with "ShowIconForDirection", one image per whole value.
TEST_F(LogModule, DirectionWordsAndIcons) {
  HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
  // Formats one value as a cell with the shared image list and returns the text with the image
  // index, which is -1 where no icon was set.
  auto cell = [&](owned_field& f, uint32_t value, uint32_t text_size = 4096) {
    value_request v(le32(value), value_mode::cell, text_size);
    v.request.images = images;
    EXPECT_TRUE(f.field->format_value(&v.request));
    return std::make_pair(v.text(), v.request.image_index);
  };
  {
    owned_field f("TEXT_DIRECTION");
    f.field->load_options();
    // Nothing was set before, so loading the options has also written their defaults to the
    // settings.
    EXPECT_EQ(setting("ShowIconForDirection"), "no");
    EXPECT_EQ(setting("ShowDirectionText"), "yes");
    EXPECT_EQ(cell(f, 1), std::make_pair(std::string("IN "), -1));
    // Four bytes hold three characters and the end, so "IN REFUSED " is cut to "IN ", and the call
    // still succeeds.
    EXPECT_EQ(cell(f, 0x11, 4), std::make_pair(std::string("IN "), -1));
  }
  set_setting("ShowIconForState", "yes");
  // The state field has settings of its own, and "0" turns the text off just as "no" would.
  set_setting("ShowStateText", "0");
  owned_field f("TEXT_STATE");
  f.field->load_options();
  // Images are added when a value is first shown: 1 gets image 0, and 0x11 gets image 1 although
  // its direction is the same. The second 1 takes image 0 again, and 2 gets image 2, so four cells
  // leave three images.
  EXPECT_EQ(cell(f, 1), std::make_pair(std::string(""), 0));
  EXPECT_EQ(cell(f, 0x11), std::make_pair(std::string(""), 1));
  EXPECT_EQ(cell(f, 1), std::make_pair(std::string(""), 0));
  EXPECT_EQ(cell(f, 2), std::make_pair(std::string(""), 2));
  EXPECT_EQ(ImageList_GetImageCount(images), 3);
  ImageList_Destroy(images);
}

// With "ShowPortAliase" the port takes its service's name from the row's
// protocol column through hb_cmn; an ICMP row asks for type and code.
TEST_F(LogDatabase, PortsTakeServiceNamesOfTheRowsProtocol) {
  offer_hb_cmn(true);
  create_table(engine, "conn",
               {{"Protocol", 1, field_type::dword}, {"Port", 2, field_type::long_int}});
  const std::pair<uint32_t, uint32_t> rows[] = {
      {6, 80}, {17, 53}, {1, 0x0800}, {6, 4444}, {47, 80}};
  for (const auto& [protocol, port] : rows)
    add_record(engine, "conn", {{1, le32(protocol)}, {2, le32(port)}});
  field_info_list columns;
  field_description protocol_description, port_description;
  protocol_description.label = "fld_1_6";
  protocol_description.field_id = 1;
  protocol_description.type_code = field_type::protocol;
  port_description.label = "fld_2_7";
  port_description.field_id = 2;
  port_description.type_code = field_type::port;
  auto* protocol_column = new field_info;
  // The index given to bind_column is the column's place in the query below: protocol 0, port 1.
  protocol_column->bind_column(0, &protocol_description, nullptr);
  auto* port_column = new field_info;
  port_column->bind_column(1, &port_description, nullptr);
  columns.add(protocol_column);
  columns.add(port_column);
  // Through this list the port column reaches its neighbour, the protocol column; the port's own
  // value says nothing of the protocol.
  port_column->set_column_list(&columns);
  harbelt_log2* records = nullptr;
  ASSERT_EQ(
      engine->open_query("select fld_1_6, fld_2_7 from conn", query_flag::read_only, &records), 0);
  for (const char* alias_setting : {"yes", "no"}) {
    // The setting is written before the field is made, because load_options reads it once for this
    // field.
    set_setting("ShowPortAliase", alias_setting);
    auto field = find_field_type_token("TEXT_PORT")->create();
    field->set_owner(port_column);
    field->load_options();
    std::vector<std::string> shown;
    for (int32_t rc = records->move_first(); rc == 0; rc = records->move_next()) {
      uint32_t port = 0, length = 4;
      ASSERT_EQ(records->get_field_by_index(1, &port, &length), 0);
      value_request v(le32(port), value_mode::cell);
      // The field reads the protocol from the current row of these records, so they must stand on
      // the row whose port is being formatted.
      v.request.record = records;
      ASSERT_TRUE(field->format_value(&v.request));
      shown.push_back(v.text());
    }
    // For ICMP the port holds the type in its high byte and the code in its low one: 0x0800 is
    // type 8, code 0, and reads "Echo Request/0", or 2048 as a number. TCP port 4444 has no
    // service name, and protocol 47 has no services, so both keep their numbers even with aliases
    // on.
    const std::vector<std::string> aliases = {"http", "domain", "Echo Request/0", "4444", "80"};
    const std::vector<std::string> numbers = {"80", "53", "2048", "4444", "80"};
    EXPECT_EQ(shown, std::string(alias_setting) == "yes" ? aliases : numbers) << alias_setting;
  }
  records->Release();
}

// Without hb_cmn, ports are numbers and protocols other than ICMP, TCP and
// UDP read "Protocol (%d)"; the failed load is traced.
TEST_F(LogModule, WithoutHbCmnNumbersAndTraceLines) {
  offer_hb_cmn(false);
  // Older output is cleared, so the lines found below come from this one call.
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  EXPECT_EQ(text_of("TEXT_PROTOCOL", le32(47), value_mode::cell), "Protocol (47)");
  const std::string traced = HbDebugOutput();
  EXPECT_NE(traced.find("[-] get_hb_cmn_instance: can't load library "), std::string::npos)
      << traced;
  EXPECT_NE(traced.find("[-] open_tokenizer: can't get creation function"), std::string::npos);
  offer_hb_cmn(true);
  // The reset drops what the module kept from the time without the library, and the same value
  // then gets its name from hb_cmn.
  log_test_reset();
  EXPECT_EQ(text_of("TEXT_PROTOCOL", le32(47), value_mode::cell), "GRE");
}

// Port 40000 stored as a signed SMALLINT and as an INTEGER: the include
// condition selects it in both columns, the exclude condition in neither.
TEST_F(LogDatabase, PortConditionsMatchBothStorageForms) {
  create_table(engine, "ports",
               {{"Short", 1, field_type::short_int}, {"Long", 2, field_type::long_int}});
  // Both columns hold the same port: 40000 does not fit a signed 16-bit column and is stored there
  // as 40000 - 65536 = -25536.
  add_record(engine, "ports", {{1, bytes_of_value(int16_t(-25536))}, {2, le32(40000)}});
  add_record(engine, "ports", {{1, bytes_of_value(int16_t(80))}, {2, le32(80)}});
  for (const char* alias : {"fld_1_5", "fld_2_7"}) {
    owned_field f("TEXT_PORT", alias);
    f.field->load_options();
    // The table has one row with port 40000 and one with 80, so either condition must select
    // exactly one of them.
    for (const auto& [mode, count] :
         {std::pair{value_mode::include, 1}, std::pair{value_mode::exclude, 1}}) {
      value_request v(le32(40000), mode);
      // Unlike format_value, which gives only the operand, build_condition names the column too,
      // so its text can follow "where" directly.
      ASSERT_TRUE(f.field->build_condition(&v.request));
      std::string statement = "select * from ports where " + v.text();
      harbelt_log2* records = nullptr;
      ASSERT_EQ(engine->open_query(statement.c_str(), query_flag::read_only, &records), 0)
          << statement;
      int found = 0;
      uint32_t port = 0, length = 4;
      for (int32_t rc = records->move_first(); rc == 0; rc = records->move_next()) {
        ++found;
        // Index 1 is the Long column, whichever column the condition tests, so the port reads as
        // 40000 or 80 and never in its negative form.
        records->get_field_by_index(1, &port, &length);
      }
      records->Release();
      EXPECT_EQ(found, count) << statement;
      EXPECT_EQ(port, mode == value_mode::include ? 40000u : 80u) << statement;
    }
  }
}

}  // namespace
}  // namespace logtest
