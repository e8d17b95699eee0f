// Time spans, data sizes and data speeds: texts under each "SizeUnit",
// digit grouping, operands, whole seconds and bounded writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/unit_fields.h"
#include "log_fixture.h"

namespace logtest {
namespace {

std::vector<uint8_t> le32(uint32_t v) {
  return bytes_of_value(v);
}

// The cell text of a value; "<false>" when the field refuses it.
std::string cell(const char* token, std::vector<uint8_t> value, uint32_t mode = value_mode::cell,
                 uint32_t text_size = 4096) {
  owned_field f(token);
  f.field->load_options();
  value_request v(std::move(value), mode, text_size);
  if (!f.field->format_value(&v.request)) return "<false>";
  return v.text();
}

// Sizes in each unit setting ("SizeUnit" compared with case); speeds
// always choose their unit and take "/s".
TEST_F(LogModule, SizesAndSpeedsInEachUnit) {
  struct size_case {
    const char* unit;  // null: no "SizeUnit" key
    const char* token;
    uint32_t value;
    const char* text;
  };
  const size_case cases[] = {
      {nullptr, "TEXT_DATASIZE", 512, "512 bytes"},
      {"auto", "TEXT_DATASIZE", 1536, "1.5 KB"},
      {"auto", "TEXT_DATASIZE", 1048576, "1.0 MB"},
      {"auto", "TEXT_DATASIZE", 1234567890, "1 177.4 MB"},
      {"auto", "TEXT_DATASIZE", 0, "0 bytes"},
      {"kbyte", "TEXT_DATASIZE", 1234567890, "1 205 632.7 KB"},
      {"byte", "TEXT_DATASIZE", 1234, "1 234 bytes"},
      {"byte", "TEXT_DATASIZE", 4294967295u, "4 294 967 295 bytes"},
      {"mbyte", "TEXT_DATASIZE", 1536, "0.0 MB"},
      {"KByte", "TEXT_DATASIZE", 1234567890, "1 177.4 MB"},
      {"mbyte", "TEXT_DATASPEED", 1536, "1.5 KB/s"},
      {"byte", "TEXT_DATASPEED", 100, "100 bytes/s"},
  };
  for (const size_case& c : cases) {
    set_setting("SizeUnit", c.unit);
    EXPECT_EQ(cell(c.token, le32(c.value)), c.text)
        << c.token << " " << c.value << " in " << (c.unit ? c.unit : "(missing)");
  }
  // The setting is written back; a missing one as "auto".
  set_setting("SizeUnit", nullptr);
  cell("TEXT_DATASIZE", le32(1));
  EXPECT_EQ(setting("SizeUnit"), "auto");
}

TEST(DigitGroups, EveryThirdCharacterFromTheRight) {
  const std::pair<const char*, const char*> cases[] = {
      {"123", "123"},
      {"1234", "1 234"},
      {"1234567.5", "1 234 567.5"},
      {"123456.75", "123 456.75"},
      {"-1234", "-1 234"},
      {"", ""},
  };
  for (const auto& [number, grouped] : cases) {
    char out[64];
    group_digits(number, out, sizeof out);
    EXPECT_STREQ(out, grouped) << number;
  }
}

// Spans in days: whole seconds, rounded, so that no second is lost to the
// splitting of a day's fraction.
TEST_F(LogModule, SpansShowDaysHoursMinutesAndSeconds) {
  struct span_case {
    double days;
    const char* text;
  };
  const span_case cases[] = {
      {1.5, "1 day(s) 12:00:00"},
      {0.25, "06:00:00"},
      {61.0 / 86400, "00:01:01"},
      {3599.0 / 86400, "00:59:59"},
      {(86400.0 * 3 + 7) / 86400, "3 day(s) 00:00:07"},
      {0.0, "00:00:00"},
  };
  for (const span_case& c : cases)
    EXPECT_EQ(cell("TEXT_TIMESPAN", bytes_of_value(c.days)), c.text) << c.days;
}

// Operands: sizes and speeds compare the stored number, spans as dates;
// modes that ask for neither comparison succeed with nothing written.
TEST_F(LogModule, UnitOperands) {
  struct operand_case {
    const char* token;
    std::vector<uint8_t> value;
    uint32_t mode;
    const char* text;
  };
  const operand_case cases[] = {
      {"TEXT_DATASIZE", le32(1536), value_mode::include, "=1536"},
      {"TEXT_DATASIZE", le32(0xFFFFFFFF), value_mode::exclude, "<>-1"},
      {"TEXT_DATASPEED", le32(1536), value_mode::exclude, "<>1536"},
      {"TEXT_DATASIZE", le32(5), 0x202, ""},
      {"TEXT_TIMESPAN", bytes_of_value(1.5), value_mode::include, "=#12/31/1899 12:0:0#"},
      {"TEXT_TIMESPAN", bytes_of_value(1.5), 0x202, ""},
  };
  for (const operand_case& c : cases) {
    owned_field f(c.token);
    f.field->load_options();
    value_request v(c.value, c.mode);
    v.buffer[0] = '\0';
    ASSERT_TRUE(f.field->format_value(&v.request)) << c.token << " " << c.mode;
    EXPECT_EQ(v.text(), c.text) << c.token << " " << c.mode;
  }
}

// Lengths the classes refuse, and texts that do not fit: sizes and speeds
// fail, spans are cut to the buffer.
TEST_F(LogModule, UnitLengthsAndBuffers) {
  EXPECT_EQ(cell("TEXT_DATASIZE", {1, 2, 3, 4, 5}), "<false>");
  EXPECT_EQ(cell("TEXT_DATASIZE", {0x00, 0x06}), "1.5 KB");
  EXPECT_EQ(cell("TEXT_TIMESPAN", le32(1)), "<false>");
  EXPECT_EQ(cell("TEXT_DATASIZE", le32(1536), value_mode::cell, 7), "1.5 KB");
  EXPECT_EQ(cell("TEXT_DATASIZE", le32(1536), value_mode::cell, 6), "<false>");
  EXPECT_EQ(cell("TEXT_DATASPEED", le32(1536), value_mode::cell, 9), "1.5 KB/s");
  EXPECT_EQ(cell("TEXT_DATASPEED", le32(1536), value_mode::cell, 8), "<false>");
  EXPECT_EQ(cell("TEXT_TIMESPAN", bytes_of_value(0.25), value_mode::cell, 6), "06:00");
}

}  // namespace
}  // namespace logtest
