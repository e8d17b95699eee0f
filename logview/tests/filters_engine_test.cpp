// The filters' conditions run by the real engine on rows on both sides of
// every bound: which rows each selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "filter_support.h"
#include "filters/datasize_filter.h"
#include "filters/date_time_filter.h"
#include "filters/direction_filter.h"
#include "filters/ip_addr_filter.h"
#include "filters/list_filters.h"
#include "filters/port_filters.h"
#include "filters/time_units.h"
#include "interfaces/field_types.h"
#include "interfaces/harbelt_ids.h"
#include "log_fixture.h"

namespace logtest {
namespace {

// Puts rows into a real table, lets a filter write its condition, and compares the ids the engine
// returns with lists worked out by hand. The tests set a filter's values, then selected() places
// the condition behind "where", runs the query and collects field 1 of each record. The first
// number in a column name such as fld_2_6 is the field id in "conns", so it decides which stored
// values a filter sees. Rows are chosen just inside and just outside each bound, so a bound off by
// one changes the ids.
const GUID kBrowser = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const GUID kOther = {0x99999999, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x66}};

using row = std::vector<std::pair<uint32_t, std::vector<uint8_t>>>;
using ids = std::vector<int32_t>;

// The log table "conns": the row's id in field 1, then one column per kind
// of value the filters compare.
class FiltersOnTheEngine : public LogDatabase {
 protected:
  void SetUp() override {
    LogDatabase::SetUp();
    // Field 2 is shared by tests of sizes, states, addresses and ports, each of which stores
    // signed 32-bit values in it. The ids here must agree with the column names given to the
    // filters.
    create_table(engine, "conns",
                 {{"Id", 1, field_type::long_int},
                  {"Size", 2, field_type::dword},
                  {"Text", 3, field_type::string},
                  {"Time", 4, field_type::date_time},
                  {"Process", 5, field_type::guid},
                  {"Reason", 6, field_type::long_int}});
  }
  void add(int32_t id, row fields) {
    // The id goes in front as field 1, so callers pass only the other fields. A field they leave
    // out is not set in the record.
    fields.insert(fields.begin(), {1, bytes_of_value(id)});
    add_record(engine, "conns", std::move(fields));
  }
  // The ids of the rows the filter's condition selects, in order.
  ids selected(base_filter& filter) {
    const std::string where = condition(filter);
    EXPECT_FALSE(where.empty());
    const std::string statement = "select * from conns where " + where;
    harbelt_log2* records = nullptr;
    // The ASSERT macros cannot be used in a function that returns a value, so a failed query is
    // noted here and the null check below ends the call.
    EXPECT_EQ(engine->open_query(statement.c_str(), query_flag::read_only, &records), 0) << where;
    ids found;
    if (!records) return found;
    for (int32_t rc = records->move_first(); rc == 0; rc = records->move_next()) {
      int32_t id = 0;
      // Set again for each row, since get_field receives its address and may change it.
      uint32_t size = sizeof id;
      records->get_field(1, &id, &size);
      found.push_back(id);
    }
    records->Release();
    // The statement asks for no order, so sorting keeps the expected lists independent of the
    // engine's.
    std::sort(found.begin(), found.end());
    return found;
  }
};

std::vector<_string> texts(std::initializer_list<const char*> items) {
  std::vector<_string> out;
  for (const char* item : items) out.emplace_back(item);
  return out;
}

TEST_F(FiltersOnTheEngine, NumbersAndTexts) {
  const char* words[] = {"a", "O'Brien", "b", "it''s"};
  for (int32_t i = 0; i < 4; ++i) add(i, {{2, bytes_of_value(i * 10)}, {3, bytes_of(words[i])}});
  filtered_column<number_filter> numbers("fld_2_6");
  numbers->values = {10, 30, 99};
  EXPECT_EQ(selected(*numbers.filter), (ids{1, 3}));
  filtered_column<string_filter> strings("fld_3_9");
  // Quotes in a value must reach the engine as part of the text. "it''s" has two real quotes and
  // matches row 3 as stored, and the last value must stay one text that matches no row.
  strings->values = texts({"O'Brien", "it''s", "x') or (1=1"});
  EXPECT_EQ(selected(*strings.filter), (ids{1, 3}));
}

TEST_F(FiltersOnTheEngine, ProcessesAndReasons) {
  // Rows hold only the process GUID or the reason code. The names the filters search for are added
  // separately, before any condition is asked for.
  add_process(kBrowser, "C:\\apps\\it's.exe");
  add_process(kOther, "C:\\apps\\other.exe");
  add_reason(7, "Mail 'rule'");
  const GUID processes[] = {kBrowser, kOther, system_process_id, netbios_process_id};
  const int32_t reasons[] = {-22, -4, 7, 8};
  for (int32_t i = 0; i < 4; ++i)
    add(i, {{5, bytes_of_value(processes[i])}, {6, bytes_of_value(reasons[i])}});
  filtered_column<process_filter> process("fld_5_12");
  filtered_column<reason_filter> reason("fld_6_7");
  struct text_case {
    base_filter* filter;
    std::vector<_string> values;
    ids rows;
  };
  // "?" stands for the "i" of "it's.exe", and "system" and "SYSTEM" both find row 2. For
  // "nothing.exe" the filter must still give a condition, one that selects no row, because
  // selected() fails on an empty one.
  const text_case cases[] = {
      {process.filter, texts({"*\\it's.exe"}), {0}},
      {process.filter, texts({"C:\\apps\\?t's.exe", "system"}), {0, 2}},
      {process.filter, texts({"SYSTEM", "NetBIOS"}), {2, 3}},
      {process.filter, texts({"nothing.exe"}), {}},
      {reason.filter, texts({"Blocked by Component Control"}), {0}},
      {reason.filter, texts({"Mail 'rule'", "learning mode"}), {1, 2}},
      {reason.filter, texts({"Mail*"}), {2}},
  };
  for (const text_case& c : cases) {
    static_cast<string_filter*>(c.filter)->values = c.values;
    EXPECT_EQ(selected(*c.filter), c.rows) << condition(*c.filter);
  }
}

// Every remainder of 4, negative codes included as the database's mod
// gives them.
TEST_F(FiltersOnTheEngine, DirectionsAndStates) {
  // The codes 0 to 7 give each remainder of 4 twice: 1 and 5 both leave 1, so value1 selects both.
  // Codes 3 and 7 belong to no choice and stay out even when all three are set.
  for (int32_t code = 0; code < 8; ++code) add(code, {{2, bytes_of_value(code)}});
  filtered_column<state_filter> state("fld_2_6");
  struct choice_case {
    bool v0, v1, v2;
    ids rows;
  };
  const choice_case cases[] = {
      {true, false, false, {0, 4}},
      {false, true, false, {1, 5}},
      {false, false, true, {2, 6}},
      {true, true, true, {0, 1, 2, 4, 5, 6}},
  };
  for (const choice_case& c : cases) {
    state->value0 = c.v0;
    state->value1 = c.v1;
    state->value2 = c.v2;
    EXPECT_EQ(selected(*state.filter), c.rows) << condition(*state.filter);
  }
}

TEST_F(FiltersOnTheEngine, SizesAroundTheBand) {
  const int32_t sizes[] = {79999, 80000, 120000, 120001, 4999, 5000, 2147483647};
  for (int32_t i = 0; i < 7; ++i) add(i, {{2, bytes_of_value(sizes[i])}});
  filtered_column<datasize_filter> size("fld_2_6");
  struct size_case {
    int32_t value, value2, relation;
    ids rows;
  };
  // Values count in thousands. Relation 0 is a band of 20% around the value: 100 gives 80000 to
  // 120000, rows 1 and 2. Relation 1 is "at least", 2 "at most" and 3 "between", all with their
  // bounds included. 3000000 thousand exceeds the largest signed 32-bit number, 2147483647, yet
  // the row with that size must still be found.
  const size_case cases[] = {
      {100, 0, 0, {1, 2}},
      {5, -1, 1, {0, 1, 2, 3, 5, 6}},
      {5, -1, 2, {4, 5}},
      {80, 120, 3, {1, 2}},
      {3000000, -1, 1, {6}},
  };
  for (const size_case& c : cases) {
    size->value = c.value;
    size->value2 = c.value2;
    size->relation = c.relation;
    EXPECT_EQ(selected(*size.filter), c.rows) << condition(*size.filter);
  }
  // Spans in days, as date numbers: 60 minutes +-20% is 48 to 72 minutes.
  filtered_column<timespan_filter> span("fld_4_11");
  for (int32_t i = 0; i < 4; ++i) {
    const double days = (47 + 2 * i + (i < 2 ? 0 : 20)) / 1440.0;  // 47, 49, 71, 73 minutes
    // Ids from 10 on keep these rows apart from the size rows in the same table, which have no
    // time and must not be selected.
    add(10 + i, {{4, bytes_of_value(days)}});
  }
  span->value = 60;
  span->value2 = 0;
  span->relation = 0;
  EXPECT_EQ(selected(*span.filter), (ids{11, 12}));
}

// A period from one second to the next keeps both boundary seconds.
TEST_F(FiltersOnTheEngine, FixedPeriodsKeepTheirBoundarySeconds) {
  for (int32_t s = 0; s < 4; ++s)
    add(s, {{4, bytes_of_value(variant_date(2005, 7, 14, 12, 0, s))}});
  filtered_column<date_time_filter> time("fld_4_11");
  time->use_last_time = false;
  // A second is 1/86400 of a day, which a double cannot hold exactly, so a stored time may differ
  // slightly from the bound computed for the same second. Rows 1 and 2 lie on the bounds and must
  // be kept, and rows 0 and 3, one second outside, must not.
  time->from = {2005, 7, 14, 12, 0, 1};
  time->to = {2005, 7, 14, 12, 0, 2};
  EXPECT_EQ(selected(*time.filter), (ids{1, 2}));
  time->to = {2005, 7, 14, 12, 0, 1};
  EXPECT_EQ(selected(*time.filter), (ids{1}));
}

// Periods ending now, against the database's own clock: records an hour
// and more away from each bound.
TEST_F(FiltersOnTheEngine, PeriodsEndingNow) {
  auto local_now = [] {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return variant_date(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec);
  };
  const double now = local_now();
  const double hour = 1.0 / 24;
  // Rows 0, 1 and 3 lie one hour, three hours and three days back, and row 2 an hour ahead. Two
  // hours back reaches only row 0, one day back also row 1, and neither takes the future row.
  const double stamps[] = {now - hour, now - 3 * hour, now + hour, now - 3};
  for (int32_t i = 0; i < 4; ++i) add(i, {{4, bytes_of_value(stamps[i])}});
  filtered_column<date_time_filter> time("fld_4_11");
  time->last_time_type = time_unit::hours;
  time->last_time_value = 2;
  EXPECT_EQ(selected(*time.filter), (ids{0}));
  time->last_time_type = time_unit::days;
  time->last_time_value = 1;
  EXPECT_EQ(selected(*time.filter), (ids{0, 1}));
  // Today: the rows of today's date. Asked again when midnight passed
  // while the rows were made or read.
  time->last_time_type = time_unit::today;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The whole part of a date number is its day. The expected rows depend on when the test runs:
    // at 00:30 row 0 is yesterday's 23:30 and row 2 is today's 01:30.
    const double day = static_cast<int>(local_now());
    ids expected;
    for (int32_t i = 0; i < 4; ++i)
      if (static_cast<int>(stamps[i]) == day) expected.push_back(i);
    const ids rows = selected(*time.filter);
    // If the day changed since it was read, the result may belong to either date and is dropped
    // for a second try.
    if (static_cast<int>(local_now()) != day) continue;
    EXPECT_EQ(rows, expected);
    // Some row is always today's: in the first hour of a day it is row 2, later it is row 0.
    EXPECT_FALSE(rows.empty());
    break;
  }
}

// Addresses as the log compares them: signed, the first octet most
// significant. A range across 127.255.255.255 into 128.0.0.0 keeps both
// sides.
TEST_F(FiltersOnTheEngine, AddressesAroundTheSignChange) {
  const struct {
    uint8_t o[4];
  } stored[] = {{{10, 0, 0, 1}},   {{127, 0, 0, 1}}, {{127, 255, 255, 255}},
                {{128, 0, 0, 0}},  {{192, 168, 0, 1}}, {{255, 255, 255, 255}}};
  for (int32_t i = 0; i < 6; ++i) {
    const uint8_t* o = stored[i].o;
    const int32_t value = static_cast<int32_t>((uint32_t{o[0]} << 24) | (o[1] << 16) | (o[2] << 8) | o[3]);
    add(i, {{2, bytes_of_value(value)}});
  }
  filtered_column<ip_addr_filter> filter("fld_2_6");
  struct address_case {
    const char* addr;
    const char* mask;
    ids rows;
  };
  const address_case cases[] = {
      {"0.0.0.0", "0.0.0.0", {0, 1, 2, 3, 4, 5}},
      {"127.0.0.0", "127.0.0.0", {1, 2, 3, 4, 5}},
      {"127.255.255.255", "255.255.255.255", {2}},
      {"128.0.0.0", "255.0.0.0", {3}},
      {"127.0.0.0", "254.0.0.0", {1, 2}},
      {"10.0.0.0", "255.0.0.0", {0}},
  };
  for (const address_case& c : cases) {
    // Cleared so that each case tests one address alone.
    filter->entries.clear();
    ADDRESS_INFO e;
    e.addr = parse_dotted(c.addr);
    e.mask = parse_dotted(c.mask);
    filter->entries.push_back(e);
    EXPECT_EQ(selected(*filter.filter), c.rows) << c.addr << "/" << c.mask;
  }
}

// Ports stored unsigned by some writers and signed by others, around
// 32767/32768; protocols by number.
TEST_F(FiltersOnTheEngine, PortsAroundTheSignChangeAndProtocols) {
  offer_hb_cmn(true);
  // 32768 and -32768 share their low 16 bits, as do 65535 and -1, and 40000 and -25536, so each
  // pair is one port written in two ways.
  const int32_t ports[] = {80, 32767, 32768, -32768, 65535, -1, 40000, -25536};
  const int32_t protocols[] = {6, 17, 1, 6, 6, 17, 50, 6};
  for (int32_t i = 0; i < 8; ++i)
    add(i, {{2, bytes_of_value(ports[i])}, {6, bytes_of_value(protocols[i])}});
  filtered_column<protocol_filter> protocol("fld_6_7", "Protocol");
  filtered_column<port_filter> port("fld_2_6");
  fake_site site;
  site.entries = {protocol.filter, port.filter};
  // The port filter needs a switched-on protocol filter beside it to give a condition, so the site
  // and the loaded protocols come before the port cases.
  port->set_site(&site);
  protocol->load_text("{Enable:=1}{Prot0:=6}{Prot1:=17}");
  EXPECT_EQ(selected(*protocol.filter), (ids{0, 1, 3, 4, 5, 7}));
  struct port_case {
    const char* ports;
    ids rows;
  };
  // A port from 32768 up must find both of its stored forms. The range 30000-40000 crosses that
  // point and takes 32767, both forms of 32768 and both of 40000. Row 6 has protocol 50 and still
  // matches, as the port condition does not test the protocol.
  const port_case cases[] = {
      {"80", {0}},
      {"32767", {1}},
      {"32768", {2, 3}},
      {"65535", {4, 5}},
      {"32767-32768", {1, 2, 3}},
      {"30000-40000", {1, 2, 3, 6, 7}},
  };
  for (const port_case& c : cases) {
    port->ports.assign(c.ports);
    EXPECT_EQ(selected(*port.filter), c.rows) << c.ports;
  }
  offer_hb_cmn(false);
}

}  // namespace
}  // namespace logtest
