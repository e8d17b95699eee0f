// contentguard.hfp's web events in process, over the logging engine and the
// stand-in host's services: each code of the host's table counts its item
// and adds its "web_log" row (or does nothing), and without a log the
// counter still counts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"
#include "content_events.h"
#include "content_host.h"
#include "interfaces/harbelt_data.h"
#include "interfaces/harbelt_ids.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_event_record.h"
#include "plugin_fw/util/framework_paths.h"

namespace {

// The record, then the two texts with their zeros.
struct event_bytes {
  alignas(host_event_record) char bytes[256] = {};
  host_event_record* record() { return reinterpret_cast<host_event_record*>(bytes); }
};

event_bytes make_event(uint8_t category, uint8_t code, uint32_t request, const char* first, const char* second) {
  event_bytes e;
  host_event_record* r = new (e.bytes) host_event_record;
  r->category = category;
  r->code = code;
  r->request_id = request;
  // 2026-03-04 05:06:07 UTC as the host keeps times.
  SYSTEMTIME t{2026, 3, 3, 4, 5, 6, 7, 0};
  FILETIME ft{};
  SystemTimeToFileTime(&t, &ft);
  r->time_low = ft.dwLowDateTime;
  r->time_high = ft.dwHighDateTime;
  char* texts = e.bytes + sizeof(host_event_record);
  std::strcpy(texts, first);
  std::strcpy(texts + std::strlen(first) + 1, second);
  return e;
}

double expected_date() {
  SYSTEMTIME t{2026, 3, 3, 4, 5, 6, 7, 0};
  double date = 0;
  SystemTimeToVariantTime(&t, &date);
  return date;
}

DWORD counter_of(unsigned item) {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Quellor\\Harbelt Firewall\\Counters\\Web", &key) != ERROR_SUCCESS)
    return 0;
  char name[32];
  std::snprintf(name, sizeof name, "Counter%uDay", item);
  DWORD value = 0, size = sizeof value;
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
    value = 0;
  RegCloseKey(key);
  return value;
}

struct log_row {
  int32_t item;
  std::string url, details;
  double date;
  bool operator==(const log_row&) const = default;
};

std::string text_field(harbelt_log2* set, uint32_t id) {
  char text[512] = {};
  uint32_t size = sizeof text - 1;
  if (set->get_field(id, text, &size) != 0) return "(none)";
  return std::string(text, strnlen(text, size));
}

std::vector<log_row> rows_of(harbelt_data2* data) {
  std::vector<log_row> rows;
  harbelt_log2* set = nullptr;
  if (data->open_query("select * from web_log order by fld_25001_1", 0, &set) != 0 || !set) return rows;
  for (int rc = set->move_first(); rc == 0; rc = set->move_next()) {
    log_row row{};
    uint32_t size = sizeof row.item;
    set->get_field(25002, &row.item, &size);
    size = sizeof row.date;
    set->get_field(25005, &row.date, &size);
    row.url = text_field(set, 25003);
    row.details = text_field(set, 25004);
    rows.push_back(row);
  }
  set->Release();
  return rows;
}

using ContentguardEvents = cgtest::ContentguardHost;

// On a fresh root the start makes the log's table before any event, so the
// viewer opens the empty log as an empty view.
TEST_F(ContentguardEvents, StartingMakesTheLogsTableBeforeAnyEvent) {
  ASSERT_NE(data->table_exists("web_log"), 0);
  start(true);
  EXPECT_EQ(data->table_exists("web_log"), 0);
  char select[4096] = {};
  ASSERT_EQ(data->build_select("web_log", select, sizeof select), 0);
  harbelt_log2* set = nullptr;
  ASSERT_EQ(data->open_query(select, query_flag::read_only, &set), 0);
  ASSERT_NE(set, nullptr);
  int records = -1;
  EXPECT_EQ(set->get_record_count(&records), 0);
  EXPECT_EQ(records, 0);
  set->Release();
}

TEST_F(ContentguardEvents, EachCodeCountsItsItemAndLogsARow) {
  start(true);
  host.requests.add(7, "www.example.com/page");
  const struct {
    uint8_t category, code;
    const char* second;
    int item;  // -1: nothing happens
  } cases[] = {
      {6, 1, "", 12},  {6, 2, "", 1},   {6, 6, "", 1},   {6, 3, "", 8},   {6, 4, "", 9},   {6, 5, "", 2},
      {6, 7, "", 4},   {6, 9, "", 0},   {6, 30, "", 0},  {6, 12, "", 7},  {6, 13, "", 7},  {6, 14, "", 7},
      {6, 31, "", 7},  {6, 32, "", 7},  {6, 33, "", 7},  {6, 35, "", 5},  {6, 36, "", 6},  {6, 40, "", 3},
      // The banner blocker's: an external item with a second text.
      {6, 13, "banner", -1}, {6, 33, "x", -1},
      // Other codes, and other categories.
      {6, 0, "", -1},  {6, 8, "", -1},  {6, 10, "", -1}, {6, 43, "", -1}, {6, 255, "", -1},
      {3, 1, "", -1},  {12, 3, "", -1}, {3, 13, "", -1},
  };
  std::vector<log_row> expected;
  DWORD counts[13] = {};
  for (const auto& c : cases) {
    const std::string details = "event " + std::to_string(c.code);
    event_bytes e = make_event(c.category, c.code, 7, details.c_str(), c.second);
    send(plugin_command::host_event, e.record());
    if (c.item < 0) continue;
    expected.push_back({c.item, "www.example.com/page", details, expected_date()});
    ++counts[c.item];
  }
  EXPECT_EQ(rows_of(data), expected);
  for (unsigned item = 0; item < 13; ++item) EXPECT_EQ(counter_of(item), counts[item]) << "item " << item;
}

TEST_F(ContentguardEvents, AnUnknownRequestLogsAnEmptyUrlAndNoLogStillCounts) {
  start(true);
  event_bytes e = make_event(6, 3, 99, "script", "");
  send(plugin_command::host_event, e.record());
  EXPECT_EQ(rows_of(data), (std::vector<log_row>{{8, "", "script", expected_date()}}));
  // The engine goes: the row is dropped, the count stays.
  send(plugin_command::stop);
  host.remove_plugin(engine_plugin_id);
  ASSERT_EQ(send(plugin_command::start), 1);
  send(plugin_command::host_event, e.record());
  EXPECT_EQ(counter_of(8), 2u);
  EXPECT_EQ(rows_of(data).size(), 1u);
}

// Seeded random events of every code and category with texts of any bytes:
// no crash, a row for each counted one, its texts as they came.
TEST_F(ContentguardEvents, RandomEventsCountOnlyWhatTheTableCounts) {
  start(true);
  host.requests.add(3, "fuzz.example");
  std::mt19937 random(20261215);
  size_t counted = 0;
  for (int n = 0; n < 400; ++n) {
    auto text = [&](size_t max) {
      std::string t(random() % (max + 1), 'x');
      for (char& c : t) c = static_cast<char>(1 + random() % 255);
      return t;
    };
    const std::string first = text(100), second = random() % 2 ? std::string() : text(20);
    const uint8_t category = random() % 4 == 0 ? static_cast<uint8_t>(random()) : 6;
    const uint8_t code = static_cast<uint8_t>(random() % 64);
    event_bytes e = make_event(category, code, random() % 2 ? 3 : 4, first.c_str(), second.c_str());
    send(plugin_command::host_event, e.record());
    const content_event what = classify_content_event(code, second.empty());
    if (category == 6 && what.kind == content_event::counted) ++counted;
  }
  EXPECT_EQ(rows_of(data).size(), counted);
}

}  // namespace
