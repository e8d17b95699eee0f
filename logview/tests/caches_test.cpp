// The lookup caches against the real engine: texts, statements, caching, clearing, operands.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hb_test.h"

#include "caches/lookup_caches.h"
#include "interfaces/harbelt_ids.h"
#include "log_fixture.h"
#include "module/engine_binding.h"
#include "module/log_testing.h"

namespace logtest {
namespace {

constexpr uint8_t kPrivate[4] = {0xC0, 0xA8, 0x00, 0x01};  // 192.168.0.1
constexpr uint8_t kNamed[4] = {0x5D, 0xB8, 0xD8, 0x22};    // 93.184.216.34

uint32_t key_of(const uint8_t (&address)[4]) {
  uint32_t key;
  std::memcpy(&key, address, 4);
  return key;
}

std::string address_text(uint32_t key, uint8_t* found = nullptr) {
  char text[256] = {};
  if (!get_ip_dns_cache().get_text(key, text, sizeof text, found)) return "<false>";
  return text;
}

std::string reason_text(int32_t code, uint8_t* found = nullptr) {
  char text[256] = {};
  if (!get_context_reason_cache().get_text(static_cast<uint32_t>(code), text, sizeof text, found))
    return "<false>";
  return text;
}

std::string process_name(const GUID& id, uint8_t* found = nullptr) {
  char text[256] = {};
  if (!get_process_cache().get_name(id, text, sizeof text, found)) return "<false>";
  return text;
}

// How many records of a table a condition on a column selects.
int count_where(harbelt_data2* engine, const std::string& table, const std::string& condition) {
  std::string statement = "select * from " + table + " where " + condition;
  harbelt_log2* records = nullptr;
  if (engine->open_query(statement.c_str(), query_flag::read_only, &records) != 0 || !records)
    return -1;
  int count = 0;
  for (int32_t rc = records->move_first(); rc == 0; rc = records->move_next()) ++count;
  records->Release();
  return count;
}

const GUID kBrowser = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const GUID kUnknown = {
    0x99999999, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x66}};

// An address the table does not name shows dotted, after one statement
// that compares the key column with the stored form as a signed number;
// the second look-up asks nothing, a cleared cache asks again.
TEST_F(LogDatabase, UnnamedAddressesAreAskedOnce) {
  bind_counting();
  uint8_t found = 9;
  EXPECT_EQ(address_text(key_of(kPrivate), &found), "192.168.0.1");
  EXPECT_EQ(found, 0);
  const std::vector<std::string> asked = {
      "select fld_30053_9 from dns_entries where fld_30052_8=-1062731775"};
  EXPECT_EQ(counting->statements, asked);
  EXPECT_EQ(address_text(key_of(kPrivate)), "192.168.0.1");
  EXPECT_EQ(counting->statements.size(), 1u);
  clear_lookup_caches();
  EXPECT_EQ(address_text(key_of(kPrivate)), "192.168.0.1");
  EXPECT_EQ(counting->statements.size(), 2u);
  // Every reference the caches took is given back.
  EXPECT_EQ(counting->references(), 1);
}

// A name read from the table that holds the like patterns' characters
// selects the addresses of that very name: each such character stands in
// brackets, where it stands for itself.
TEST_F(LogDatabase, NamesWithPatternCharactersSelectThemselves) {
  add_dns(kNamed, "*.c#[1].example");
  add_dns(kPrivate, "x.c51.example");
  char operand[512] = {};
  ASSERT_TRUE(get_ip_dns_cache().get_operand(key_of(kNamed), true, operand, sizeof operand));
  EXPECT_STREQ(operand,
               " in  ( select fld_30052_8 from dns_entries where fld_30053_9 like '[*].c[#][[]1].example' )");
  EXPECT_EQ(count_where(engine, "dns_entries", std::string("fld_30052_8") + operand), 1);
  EXPECT_EQ(count_where(engine, "dns_entries",
                        std::string("fld_30052_8") + operand + " and fld_30053_9 = '*.c#[1].example'"),
            1);
}

// A named address reads its host name; its operand selects every address
// of that name, the name's apostrophe doubled; an unnamed one compares the
// stored number.
TEST_F(LogDatabase, NamedAddressesAndTheirOperands) {
  add_dns(kNamed, "o'brien.example");
  add_dns(kPrivate, "other.example");
  uint8_t found = 0;
  EXPECT_EQ(address_text(key_of(kNamed), &found), "o'brien.example");
  EXPECT_EQ(found, 1);
  char operand[512] = {};
  ASSERT_TRUE(get_ip_dns_cache().get_operand(key_of(kNamed), true, operand, sizeof operand));
  EXPECT_STREQ(
      operand,
      " in  ( select fld_30052_8 from dns_entries where fld_30053_9 like 'o''brien.example' )");
  EXPECT_EQ(count_where(engine, "dns_entries", std::string("fld_30052_8") + operand), 1);
  ASSERT_TRUE(get_ip_dns_cache().get_operand(key_of(kNamed), false, operand, sizeof operand));
  EXPECT_EQ(count_where(engine, "dns_entries", std::string("fld_30052_8") + operand), 1);
  const uint8_t unnamed[4] = {10, 0, 0, 7};
  ASSERT_TRUE(get_ip_dns_cache().get_operand(key_of(unnamed), true, operand, sizeof operand));
  EXPECT_STREQ(operand, "=167772167");
  ASSERT_TRUE(get_ip_dns_cache().get_operand(key_of(unnamed), false, operand, 12));
  EXPECT_STREQ(operand, "<>167772167");
  EXPECT_FALSE(get_ip_dns_cache().get_operand(key_of(unnamed), false, operand, 11));
  // Too small for the sub-select.
  EXPECT_FALSE(get_ip_dns_cache().get_operand(key_of(kNamed), true, operand, 20));
  EXPECT_FALSE(get_ip_dns_cache().get_operand(key_of(kNamed), true, nullptr, 20));
}

// The loopback and any addresses are named without the database, and
// compare as numbers.
TEST_F(LogDatabase, LocalAddressesNeedNoDatabase) {
  bind_counting();
  const uint8_t loopback[4] = {127, 0, 0, 1};
  const uint8_t any[4] = {0, 0, 0, 0};
  uint8_t found = 0;
  EXPECT_EQ(address_text(key_of(loopback), &found), "localhost");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(address_text(key_of(any)), "localhost(any)");
  char operand[64];
  ASSERT_TRUE(get_ip_dns_cache().get_operand(key_of(loopback), true, operand, sizeof operand));
  EXPECT_STREQ(operand, "=2130706433");
  EXPECT_TRUE(counting->statements.empty());
}

// Process names come from "process"; unlisted processes read "n/a"; both
// are cached.
TEST_F(LogDatabase, ProcessNames) {
  add_process(kBrowser, "C:\\Program Files\\Browser\\browser.exe");
  bind_counting();
  uint8_t found = 0;
  EXPECT_EQ(process_name(kBrowser, &found), "C:\\Program Files\\Browser\\browser.exe");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(process_name(kUnknown, &found), "n/a");
  EXPECT_EQ(found, 0);
  const std::vector<std::string> asked = {
      "select fld_30043_9 from process where fld_30047_12 LIKE "
      "'?11111111-2222-3333-4444-555555555555?'",
      "select fld_30043_9 from process where fld_30047_12 LIKE "
      "'?99999999-2222-3333-4444-555555555566?'"};
  EXPECT_EQ(counting->statements, asked);
  EXPECT_EQ(process_name(kBrowser), "C:\\Program Files\\Browser\\browser.exe");
  EXPECT_EQ(process_name(kUnknown), "n/a");
  EXPECT_EQ(counting->statements.size(), 2u);
  // A buffer too small fails; the item stays.
  char small[8];
  EXPECT_FALSE(get_process_cache().get_name(kBrowser, small, sizeof small, nullptr));
  EXPECT_EQ(counting->statements.size(), 2u);
  char operand[80];
  ASSERT_TRUE(get_process_cache().get_operand(kBrowser, false, operand, sizeof operand));
  EXPECT_STREQ(operand, " not like '?11111111-2222-3333-4444-555555555555?'");
  EXPECT_EQ(count_where(engine, "process",
                        std::string("fld_30047_12 like '?11111111-2222-3333-4444-555555555555?'")),
            1);
}

// A process name of 4096 bytes is not cached: the next look-up asks again.
TEST_F(LogDatabase, OverlongProcessNamesAreNotCached) {
  add_process(kBrowser, std::string(4096, 'p').c_str());
  bind_counting();
  EXPECT_EQ(process_name(kBrowser), "<false>");
  EXPECT_EQ(process_name(kBrowser), "<false>");
  EXPECT_EQ(counting->statements.size(), 2u);
  EXPECT_EQ(get_process_cache().count(), 0);
}

// Built-in reasons are named without the database; others from
// "context_reason" rows that have a rule; the rest read "Reason <code>".
TEST_F(LogDatabase, ReasonTexts) {
  add_reason(77, "Mail 'rule'");
  add_reason(78, "Without rule", false);
  bind_counting();
  uint8_t found = 0;
  EXPECT_EQ(reason_text(0, &found), "Undefined Rule");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(reason_text(-16), "Block Transit Packets");
  EXPECT_EQ(reason_text(-17), "Defining the rule");
  EXPECT_EQ(reason_text(-31), "Blocked by Component Control");
  EXPECT_TRUE(counting->statements.empty());
  EXPECT_EQ(reason_text(77, &found), "Mail 'rule'");
  EXPECT_EQ(found, 1);
  EXPECT_EQ(reason_text(78, &found), "Reason 78");
  EXPECT_EQ(found, 0);
  const std::vector<std::string> asked = {
      "select fld_30058_9 from context_reason where fld_30057_6=77 and fld_30054_12 <> null",
      "select fld_30058_9 from context_reason where fld_30057_6=78 and fld_30054_12 <> null"};
  EXPECT_EQ(counting->statements, asked);
  char operand[512];
  ASSERT_TRUE(get_context_reason_cache().get_operand(77, true, operand, sizeof operand));
  EXPECT_STREQ(
      operand,
      " in  ( select fld_30057_6 from context_reason where fld_30058_9 like 'Mail ''rule''' )");
  EXPECT_EQ(count_where(engine, "context_reason", std::string("fld_30057_6") + operand), 1);
  ASSERT_TRUE(get_context_reason_cache().get_operand(78, false, operand, sizeof operand));
  EXPECT_STREQ(operand, "<>78");
  ASSERT_TRUE(get_context_reason_cache().get_operand(0, true, operand, sizeof operand));
  EXPECT_STREQ(operand, "=0");
}

// Without an engine the caches answer with their replacement texts and keep
// them until cleared.
TEST_F(LogDatabase, AnswersWithoutADatabase) {
  add_dns(kPrivate, "router.example");
  add_reason(77, "Mail");
  log_test_bind_engine(nullptr);
  uint8_t found = 1;
  EXPECT_EQ(address_text(key_of(kPrivate), &found), "192.168.0.1");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(reason_text(77, &found), "Reason 77");
  EXPECT_EQ(found, 0);
  EXPECT_EQ(reason_text(-4), "Learning Mode");
  EXPECT_EQ(process_name(kBrowser, &found), "n/a");
  char column[64];
  EXPECT_FALSE(get_ip_dns_cache().key_column_name(column, sizeof column));
  log_test_bind_engine(engine);
  EXPECT_EQ(address_text(key_of(kPrivate)), "192.168.0.1");
  clear_lookup_caches();
  EXPECT_EQ(address_text(key_of(kPrivate)), "router.example");
  EXPECT_EQ(reason_text(77), "Mail");
}

// The address and reason caches ask only while the engine is open; the
// process cache opens it on demand.
TEST_F(LogDatabase, OnlyTheProcessCacheOpensTheEngine) {
  add_dns(kPrivate, "router.example");
  add_process(kBrowser, "browser.exe");
  bind_counting();
  ASSERT_EQ(engine->connect(connect_mode::close), 0);
  EXPECT_EQ(address_text(key_of(kPrivate)), "192.168.0.1");
  EXPECT_TRUE(counting->statements.empty());
  EXPECT_EQ(process_name(kBrowser), "browser.exe");
  EXPECT_EQ(counting->statements.size(), 1u);
  int open = 0;
  engine->is_open(&open);
  EXPECT_EQ(open, 1);
}

// The name of an unlisted process follows "ShowNAProcess" of the
// "harbelt.ini" beside the executable: a copy of a probe program in a
// folder of its own, without an engine, tells it.
TEST(ProcessCache, UnlistedProcessesFollowShowNAProcess) {
  struct ini_case {
    const char* ini;  // null: no "harbelt.ini"
    const char* name;
  };
  const ini_case cases[] = {
      {nullptr, "n/a"},
      {"[Interface]\nShowNAProcess=\n", "n/a"},
      {"[Interface]\nShowNAProcess=yes\n", "n/a"},
      {"[Interface]\nShowNAProcess=2\n", "n/a"},
      {"[Interface]\nShowNAProcess=no\n", "SYSTEM"},
      {"[Interface]\nShowNAProcess=0\n", "SYSTEM"},
      {"[Interface]\nShowNAProcess=FALSE\n", "SYSTEM"},
      {"[Interface]\nShowNAProcess=n\n", "SYSTEM"},
  };
  for (const ini_case& c : cases) {
    const std::string folder = hbtest::make_temp_dir("probe") + "/";
    std::filesystem::copy_file(hbtest::test_dir() + "/log_probe", folder + "log_probe");
    if (c.ini) {
      ASSERT_TRUE(hbtest::write_file(folder + "harbelt.ini", c.ini));
    }
    const std::string command = "'" + folder + "log_probe' '" + folder + "' process-name";
    const hbtest::program_result probe = hbtest::run_shell(command);
    EXPECT_EQ(probe.code, 0) << (c.ini ? c.ini : "<no file>");
    EXPECT_EQ(probe.output, std::string(c.name) + "\n") << (c.ini ? c.ini : "<no file>");
  }
}

}  // namespace
}  // namespace logtest
