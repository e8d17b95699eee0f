// The scalar typed fields: every class in the grid's modes, length rules, bounded writes,
// conditions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fields/scalar_fields.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// Modes the grid and its callers use: display, display and icon, include,
// exclude, display of a value given in the request, and an operand whose
// comparison bits ask for neither form.
constexpr uint32_t kModes[] = {1, 17, 2, 258, 0x1001, 0x202};

struct scalar_case {
  const char* token;
  std::vector<uint8_t> value;
  // Expected texts for the modes above; null: the request fails.
  const char* texts[6];
};

const GUID kId = {0x01020304, 0x0506, 0x0708, {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0xA0}};

std::vector<uint8_t> le32(uint32_t v) {
  return bytes_of_value(v);
}
std::vector<uint8_t> le_double(double v) {
  return bytes_of_value(v);
}

void PrintTo(const scalar_case& c, std::ostream* os) {
  *os << c.token;
}

class ScalarFields : public LogModule, public ::testing::WithParamInterface<scalar_case> {};

TEST_P(ScalarFields, TextsInEveryMode) {
  const scalar_case& c = GetParam();
  for (size_t m = 0; m < std::size(kModes); ++m) {
    owned_field f(c.token);
    ASSERT_TRUE(f.field) << c.token;
    value_request v(c.value, kModes[m]);
    const bool ok = f.field->format_value(&v.request);
    SCOPED_TRACE(std::string(c.token) + " mode " + std::to_string(kModes[m]));
    if (c.texts[m]) {
      EXPECT_TRUE(ok);
      EXPECT_EQ(v.text(), c.texts[m]);
    } else {
      EXPECT_FALSE(ok) << v.text();
    }
    // Scalar fields draw no icons.
    EXPECT_EQ(v.request.image_index, -1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ScalarFields,
    ::testing::Values(
        scalar_case{"TEXT_LONG", le32(uint32_t(-5)), {"-5", "-5", "=-5", "<>-5", "-5", nullptr}},
        scalar_case{"TEXT_KEY", le32(77), {"77", "77", "=77", "<>77", "77", nullptr}},
        scalar_case{"TEXT_DWORD", le32(255), {"FF", "FF", "=255", "<>255", "FF", nullptr}},
        scalar_case{"TEXT_DWORD",
                    le32(0xFFFFFFFF),
                    {"FFFFFFFF", "FFFFFFFF", "=-1", "<>-1", "FFFFFFFF", nullptr}},
        scalar_case{"TEXT_BYTE", {200}, {"200", "200", "=200", "<>200", "200", nullptr}},
        scalar_case{"TEXT_CHAR", {'A'}, {"A", "A", "='A'", "<>'A'", "A", nullptr}},
        scalar_case{"TEXT_CHAR", {'\''}, {"'", "'", "=''''", "<>''''", "'", nullptr}},
        scalar_case{
            "TEXT_WORD", {0xFF, 0xFF}, {"65535", "65535", "=65535", "<>65535", "65535", nullptr}},
        scalar_case{
            "TEXT_SHORT", {0xFF, 0xFF}, {"65535", "65535", "=65535", "<>65535", "65535", nullptr}},
        scalar_case{
            "TEXT_INTEGER",
            {0xFF, 0xFF, 0xFF, 0xFF},
            {"4294967295", "4294967295", "=4294967295", "<>4294967295", "4294967295", nullptr}},
        scalar_case{"TEXT_INTEGER", {7}, {"7", "7", "=7", "<>7", "7", nullptr}},
        scalar_case{"TEXT_DOUBLE",
                    le_double(2.5),
                    {"2.500000", "2.500000", "=2.500000", "<>2.500000", "2.500000", nullptr}},
        scalar_case{"TEXT_STRING",
                    bytes_of("ab'c"),
                    {"ab'c", "ab'c", "='ab''c'", "<>'ab''c'", "ab'c", nullptr}},
        scalar_case{
            "TEXT_BINARY", {0x05, 0xAB}, {"05AB", "05AB", nullptr, nullptr, "05AB", nullptr}},
        scalar_case{
            "TEXT_GUID",
            bytes_of_value(kId),
            {"{01020304-0506-0708-090A-0B0C0D0E0FA0}", "{01020304-0506-0708-090A-0B0C0D0E0FA0}",
             " like '?01020304-0506-0708-090A-0B0C0D0E0FA0?'",
             " not like '?01020304-0506-0708-090A-0B0C0D0E0FA0?'",
             "{01020304-0506-0708-090A-0B0C0D0E0FA0}", nullptr}},
        // 14 July 2005, 11:59:59.9996: rounded to the millisecond, the
        // fraction of the second dropped.
        scalar_case{"TEXT_DATETIME",
                    le_double(38547.0 + 0.4999999953703704),
                    {"7/14/2005 12:00:00 PM", "7/14/2005 12:00:00 PM", "=#7/14/2005 12:0:0#",
                     "<>#7/14/2005 12:0:0#", "7/14/2005 12:00:00 PM", nullptr}}),
    [](const ::testing::TestParamInfo<scalar_case>& info) {
      return std::string(info.param.token + 5) + "_" + std::to_string(info.index);
    });

// Values of a length the class does not take fail and leave the text alone.
TEST_F(LogModule, ValuesOfAnotherLengthFail) {
  struct length_case {
    const char* token;
    std::vector<uint8_t> value;
  } cases[] = {
      {"TEXT_LONG", {1, 2}},
      {"TEXT_KEY", {1, 2, 3}},
      {"TEXT_DWORD", {1}},
      {"TEXT_BYTE", {1, 2}},
      {"TEXT_CHAR", {'a', 'b'}},
      {"TEXT_WORD", {1}},
      {"TEXT_SHORT", {1, 2, 3}},
      {"TEXT_INTEGER", std::vector<uint8_t>(9, 1)},
      {"TEXT_DOUBLE", {1, 2, 3, 4}},
      {"TEXT_DATETIME", {1, 2, 3, 4}},
      {"TEXT_GUID", std::vector<uint8_t>(15, 1)},
  };
  for (const auto& c : cases) {
    owned_field f(c.token);
    value_request v(c.value, value_mode::display);
    EXPECT_FALSE(f.field->format_value(&v.request)) << c.token;
    EXPECT_EQ(v.buffer[0], '#') << c.token;
  }
}

// A request without owner, value, length or text fails.
TEST_F(LogModule, IncompleteRequestsFail) {
  owned_field f("TEXT_LONG");
  value_request v(le32(5), value_mode::display);
  field_value_request r = v.request;
  r.value_length = 0;
  EXPECT_FALSE(f.field->format_value(&r));
  r = v.request;
  r.value = nullptr;
  EXPECT_FALSE(f.field->format_value(&r));
  r = v.request;
  r.text = nullptr;
  EXPECT_FALSE(f.field->format_value(&r));
  EXPECT_FALSE(f.field->format_value(nullptr));
  f.field->set_owner(nullptr);
  EXPECT_FALSE(f.field->format_value(&v.request));
}

// Every text is bounded by text_size, the fixed-width ones too: the text
// with its NUL fits exactly, or the request fails and leaves it alone.
TEST_F(LogModule, EveryWriteIsBoundedByTheTextSize) {
  struct bound_case {
    const char* token;
    std::vector<uint8_t> value;
    uint32_t mode;
    const char* text;
  } cases[] = {
      {"TEXT_LONG", le32(0x80000000u), 1, "-2147483648"},
      {"TEXT_DWORD", le32(0xABCDEF12u), 2, "=-1412567278"},
      {"TEXT_BYTE", {200}, 258, "<>200"},
      {"TEXT_CHAR", {'\''}, 2, "=''''"},
      {"TEXT_WORD", {0x34, 0x12}, 1, "4660"},
      {"TEXT_INTEGER", std::vector<uint8_t>(8, 0x7F), 1, "9187201950435737471"},
      {"TEXT_DOUBLE", le_double(-1.25), 2, "=-1.250000"},
      {"TEXT_GUID", bytes_of_value(kId), 1, "{01020304-0506-0708-090A-0B0C0D0E0FA0}"},
      {"TEXT_DATETIME", le_double(38547.5), 2, "=#7/14/2005 12:0:0#"},
      {"TEXT_STRING", bytes_of("it's"), 2, "='it''s'"},
      {"TEXT_BINARY", {0x01, 0x02, 0x03}, 1, "010203"},
  };
  for (const auto& c : cases) {
    const uint32_t fits = static_cast<uint32_t>(std::strlen(c.text)) + 1;
    owned_field f(c.token);
    value_request exact(c.value, c.mode, fits);
    EXPECT_TRUE(f.field->format_value(&exact.request)) << c.token;
    EXPECT_EQ(exact.text(), c.text) << c.token;
    value_request short_by_one(c.value, c.mode, fits - 1);
    EXPECT_FALSE(f.field->format_value(&short_by_one.request)) << c.token;
    EXPECT_EQ(short_by_one.buffer[0], '#') << c.token;
  }
}

// The string operand quotes at most 4096 characters once its apostrophes
// are doubled; the display needs room for the value and its NUL.
TEST_F(LogModule, StringLengthRules) {
  owned_field f("TEXT_STRING");
  {
    value_request v(std::vector<uint8_t>(4096, 'a'), value_mode::include, 8192);
    EXPECT_TRUE(f.field->format_value(&v.request));
    EXPECT_EQ(v.text().size(), 4096u + 3);
  }
  {
    std::vector<uint8_t> value(4095, 'a');
    value.push_back('\'');
    value_request v(value, value_mode::include, 8192);
    EXPECT_FALSE(f.field->format_value(&v.request));
  }
  {
    value_request v(std::vector<uint8_t>(5000, 'a'), value_mode::include);
    EXPECT_FALSE(f.field->format_value(&v.request));
  }
  {
    value_request v(bytes_of("abc"), value_mode::display, 3);
    EXPECT_FALSE(f.field->format_value(&v.request));
  }
  {
    // A value stored with its NUL reads to the NUL.
    value_request v(bytes_of(std::string("abc") + '\0'), value_mode::exclude);
    EXPECT_TRUE(f.field->format_value(&v.request));
    EXPECT_EQ(v.text(), "<>'abc'");
  }
}

// The raw bytes need two digits each and a NUL.
TEST_F(LogModule, RawDataLengthRule) {
  owned_field f("TEXT_BINARY");
  value_request fits({1, 2}, value_mode::display, 5);
  EXPECT_TRUE(f.field->format_value(&fits.request));
  EXPECT_EQ(fits.text(), "0102");
  value_request too_small({1, 2}, value_mode::display, 4);
  EXPECT_FALSE(f.field->format_value(&too_small.request));
}

// "( <column><operand> )" in the caller's text when it fits with its NUL.
TEST_F(LogModule, ConditionsAtTheCapacityEdge) {
  owned_field f("TEXT_LONG");
  value_request include(le32(5), value_mode::include, 14);
  EXPECT_TRUE(f.field->build_condition(&include.request));
  EXPECT_EQ(include.text(), "( fld_3_7=5 )");
  value_request exclude(le32(5), value_mode::exclude, 15);
  EXPECT_TRUE(f.field->build_condition(&exclude.request));
  EXPECT_EQ(exclude.text(), "( fld_3_7<>5 )");
  value_request too_small(le32(5), value_mode::include, 13);
  EXPECT_FALSE(f.field->build_condition(&too_small.request));
  value_request neither(le32(5), 0x202);
  EXPECT_FALSE(f.field->build_condition(&neither.request));
  owned_field raw("TEXT_BINARY");
  value_request no_operand({1}, value_mode::include);
  EXPECT_FALSE(raw.field->build_condition(&no_operand.request));
}

// Each mode test reads its own group of bits.
TEST(FieldModes, EachTestReadsItsOwnBits) {
  struct mode_case {
    uint32_t mode;
    bool display, operand, icon, equal, not_equal, supplied;
  } cases[] = {
      {1, true, false, false, true, false, false},
      {17, true, false, true, true, false, false},
      {2, false, true, false, true, false, false},
      {258, false, true, false, false, true, false},
      {0x1001, true, false, false, true, false, true},
      {0x202, false, true, false, false, false, false},
      {0x21, true, false, false, true, false, false},
      {0x3, false, false, false, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(custom_field_info::is_display_mode(c.mode), c.display);
    EXPECT_EQ(custom_field_info::is_operand_mode(c.mode), c.operand);
    EXPECT_EQ(custom_field_info::wants_icon(c.mode), c.icon);
    EXPECT_EQ(custom_field_info::is_equality(c.mode), c.equal);
    EXPECT_EQ(custom_field_info::is_inequality(c.mode), c.not_equal);
    EXPECT_EQ(custom_field_info::is_value_supplied(c.mode), c.supplied);
  }
}

// The base's members start as the class table gives them.
TEST_F(LogModule, FieldsStartWithTheirInitialMembers) {
  owned_field f("TEXT_STRING");
  EXPECT_TRUE(f.field->shows_text());
  EXPECT_FALSE(f.field->shows_icon());
  EXPECT_FALSE(f.field->is_path_text());
  EXPECT_TRUE(f.field->allows_selection_filter());
  EXPECT_EQ(f.field->get_owner(), &f.column);
}

}  // namespace
}  // namespace logtest
