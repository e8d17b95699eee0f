// The record cache in process: each message type, the limits, the removals
// the driver is told of, and messages no host should send.
#include <gtest/gtest.h>

#include <cstring>

#include <hb_testing.h>

#include "dns_cache_fixture.h"

namespace {

// Feeds DNS cache messages to the record cache and checks the order of entries, the lines logged,
// the counters and the removal requests sent to the driver. Some tests go through a driver double,
// whose calls reach the cache as messages; others build a dns_cache_message by hand and pass it to
// on_dns_message, which allows lengths and pointers that do not fit together. The list is compared
// from head to tail: a new or hit record goes to the head, and the limits take from the tail.
// Limits are set on the cache's live settings before the records that should meet them are added.
uint32_t addr(const char* text) {
  uint32_t a = 0;
  EXPECT_TRUE(dns_parse_address(text, a)) << text;
  return a;
}

// The removal requests sent, as their names (each sent with its NUL).
std::vector<std::string> removals(const counting_engine_service& service) {
  // Keeps the order in which requests were sent, so a caller can check which record left the cache
  // first and not just how many did.
  std::vector<std::string> out;
  for (const auto& r : service.requests) {
    if (r.code != dns_request::remove_record) continue;
    // EXPECT does not stop the loop. For an empty request size() - 1 wraps to the largest value,
    // which substr cuts down to an empty string, so the next lines still run after the failure is
    // noted.
    EXPECT_TRUE(!r.bytes.empty() && r.bytes.back() == '\0');
    out.push_back(r.bytes.substr(0, r.bytes.size() - 1));
  }
  return out;
}

TEST(DnsRecordCache, EachMessageTypeCountsLogsAndKeeps) {
  cache_with_driver t;
  const uint32_t a = t.driver.new_record("www.example.com", {addr("10.0.0.1"), addr("10.0.0.2")});
  // The name "a" is given twice. The log lines expected below hold "a, b, c", so a repeated name
  // is shown once, at its first place.
  const uint32_t b = t.driver.new_ptr(addr("10.20.30.40"), {"a", "b", "a", "c"});
  EXPECT_EQ(t.cache.ids(), (std::vector<uint32_t>{b, a}));
  // The record was added in lower case and is asked for with "WWW", so a hit must not depend on
  // case. It moves the record from the tail to the head, as the next check shows.
  ASSERT_TRUE(t.driver.hit("WWW.example.com"));
  EXPECT_EQ(t.cache.ids(), (std::vector<uint32_t>{a, b}));
  t.driver.cannot(addr("192.168.1.9"));
  ASSERT_TRUE(t.driver.removed("10.20.30.40"));
  EXPECT_EQ(t.cache.ids(), (std::vector<uint32_t>{a}));
  // A line is the event digit, the names and the addresses, parted by bars. The digits seen here
  // are 0 for a new record, 2 for a hit, 3 for one that could not be cached, with "---" for its
  // name, and 1 for a removal.
  EXPECT_EQ(t.cache.events, (std::vector<std::string>{"0|www.example.com|10.0.0.1, 10.0.0.2", "0|a, b, c|10.20.30.40",
                                                      "2|www.example.com|10.0.0.1, 10.0.0.2", "3|---|192.168.1.9",
                                                      "1|a, b, c|10.20.30.40"}));
  // Five messages were reported and the counts add up to five, 2 + 1 + 2. Comparing the whole map
  // also proves that no other counter was touched.
  EXPECT_EQ(t.cache.counters, (std::map<int, int>{{0, 2}, {4, 1}, {5, 2}}));
  // The driver removed the record itself: no request for it.
  EXPECT_TRUE(removals(t.cache.service).empty());
  // The entries keep both forms and the raw record as reported.
  const dns_cache_entry* entry = t.cache.GetHead();
  EXPECT_EQ(entry->form, dns_cache_entry::name_form);
  EXPECT_EQ(entry->host_name, "www.example.com");
  EXPECT_EQ(entry->addresses, (std::vector<uint32_t>{addr("10.0.0.1"), addr("10.0.0.2")}));
  EXPECT_EQ(entry->raw, dns_driver_double::raw_name_record("www.example.com", {addr("10.0.0.1"), addr("10.0.0.2")}));
}

TEST(DnsRecordCache, TheHostsAddressTestSilencesCannotCache) {
  cache_with_driver t;
  t.cache.excluded = {0x0A090909};
  t.driver.cannot(addr("10.9.9.9"));
  t.driver.cannot(addr("10.9.9.8"));
  EXPECT_EQ(t.cache.events, (std::vector<std::string>{"3|---|10.9.9.8"}));
}

// The length field is the new record's: a record that could not be cached
// is logged whatever that field holds.
TEST(DnsRecordCache, CannotCacheIsLoggedWhateverTheLengthField) {
  dns_message_header header;
  header.counter = 5;
  unsigned char data[8] = {};
  const uint32_t address = addr("192.168.1.9");
  // The address fills bytes 4 to 7, so a length of 8 just covers it. Of the lengths tried, 0 and 7
  // claim less than that and 100 claims more than the buffer has.
  std::memcpy(data + 4, &address, 4);
  for (uint32_t length : {0u, 7u, 8u, 100u}) {
    SCOPED_TRACE(length);
    // A fresh cache for each length keeps the expected line and the count of 1 free of what the
    // previous length left behind.
    test_record_cache cache;
    dns_cache_message message{3, &header, data, length, nullptr, 0};
    cache.on_dns_message(&message);
    EXPECT_EQ(cache.events, std::vector<std::string>{"3|---|192.168.1.9"});
    EXPECT_EQ(cache.counters[5], 1);
  }
}

TEST(DnsRecordCache, AHitMovesTheFirstMatchARemovalTakesEveryMatch) {
  test_record_cache cache;
  // Entries of the same id, as a driver may report twice.
  for (uint32_t id : {7u, 8u, 7u, 9u}) {
    auto* e = new dns_cache_entry;
    e->record_id = id;
    e->host_name = "h";
    cache.AddTail(e);
  }
  dns_parsed_record parsed[2] = {};
  const char* name = "h";
  // What is copied is the pointer and not the characters, so the name has to outlive the messages
  // that carry this record.
  std::memcpy(parsed[0].tail(), &name, sizeof name);  // the name form's pointer, in the second record's room
  parsed[0].record_id = 7;
  dns_message_header header;
  // The message holds the address of parsed, not a copy. That is why changing parsed[0].record_id
  // below is enough to aim the same message at another entry.
  dns_cache_message hit{dns_message_type::cache_hit, &header, nullptr, 0, parsed, 0};
  parsed[0].record_id = 9;
  cache.on_dns_message(&hit);
  // Id 9 came from the tail: 7, 8, 7, 9 becomes 9, 7, 8, 7.
  EXPECT_EQ(cache.ids(), (std::vector<uint32_t>{9, 7, 8, 7}));
  parsed[0].record_id = 7;
  cache.on_dns_message(&hit);
  // The search runs from the head, so the 7 at the second place moves and the one at the tail
  // stays: 9, 7, 8, 7 becomes 7, 9, 8, 7.
  EXPECT_EQ(cache.ids(), (std::vector<uint32_t>{7, 9, 8, 7}));
  dns_cache_message removed{dns_message_type::record_removed, &header, nullptr, 0, parsed, 0};
  cache.on_dns_message(&removed);
  EXPECT_EQ(cache.ids(), (std::vector<uint32_t>{9, 8}));
  // No entry has id 99. The list must stay as it is, but both messages are still logged.
  parsed[0].record_id = 99;
  cache.on_dns_message(&hit);
  cache.on_dns_message(&removed);
  EXPECT_EQ(cache.ids(), (std::vector<uint32_t>{9, 8}));
  // Three hits and two removals. The removal that took two entries wrote one line, and the two
  // messages that matched nothing wrote one each.
  EXPECT_EQ(cache.events.size(), 5u);
  EXPECT_TRUE(removals(cache.service).empty());
}

TEST(DnsRecordCache, TheCountLimitRemovesFromTheTailAndTellsTheDriver) {
  // A row gives the limit, the records added, how many stay and the removals in order. With a
  // limit of 2 and four records, the third pushes out host1 and the fourth host2. The rows with
  // 100 and 101 records stand on both sides of the limit: reaching it removes nothing, passing it
  // by one removes one.
  const struct {
    int32_t max;
    int records;
    size_t kept;
    std::vector<std::string> removed;
  } cases[] = {
      {100, 101, 100, {"HOST1.EXAMPLE"}},
      {100, 100, 100, {}},
      {2, 4, 2, {"HOST1.EXAMPLE", "HOST2.EXAMPLE"}},
      {0, 2, 0, {"HOST1.EXAMPLE", "HOST2.EXAMPLE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    cache_with_driver t;
    // Set before the first record is added, because no enforce_limits call follows: the new
    // records themselves must bring the limit into force.
    t.cache.live.MaxRecordsCount = c.max;
    uint32_t last = 0;
    for (int i = 1; i <= c.records; ++i) last = t.driver.new_record("host" + std::to_string(i) + ".example", {addr("10.1.1.1")});
    EXPECT_EQ(static_cast<size_t>(t.cache.GetCount()), c.kept);
    EXPECT_EQ(removals(t.cache.service), c.removed);
    // With a limit of 0 even the newest record goes, and front() on an empty vector would be
    // undefined.
    if (c.kept) {
      EXPECT_EQ(t.cache.ids().front(), last);
    }
    // The driver dropped what the cache removed.
    EXPECT_EQ(t.driver.size(), c.kept);
  }
}

TEST(DnsRecordCache, TheCountLimitIsOffWithoutCheckCount) {
  cache_with_driver t;
  // With the check on, a limit of 1 would leave one record. All three stay, so the number is
  // ignored while the switch is off.
  t.cache.live.CheckCount = 0;
  t.cache.live.MaxRecordsCount = 1;
  for (int i = 0; i < 3; ++i) t.driver.new_record("h" + std::to_string(i), {});
  EXPECT_EQ(t.cache.GetCount(), 3);
}

// Builds a time in January 2026. The times used differ in the day or less, so ages can be worked
// out without crossing a month's end. Fields not set here stay zero.
SYSTEMTIME utc(WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 1;
  t.wDay = day;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  return t;
}

TEST(DnsRecordCache, ExpiryAtExactlyTheAgeLimitFromTheTail) {
  cache_with_driver t;
  t.cache.live.ExpireDays = 7;
  HbClockSetVirtual(TRUE);  // the wall clock stands at each time set
  const SYSTEMTIME first = utc(1, 12, 0, 0), second = utc(1, 12, 0, 1), third = utc(2, 0, 0, 0);
  HbSetSystemTime(&first);
  t.driver.new_record("old.example", {});
  HbSetSystemTime(&second);
  t.driver.new_record("younger.example", {});
  HbSetSystemTime(&third);
  t.driver.new_record("young.example", {});
  // Seven days after the first: it goes, the one a second younger stays.
  const SYSTEMTIME later = utc(8, 12, 0, 0);
  HbSetSystemTime(&later);
  // At noon on the 8th the first record is exactly seven days old and goes, so the limit includes
  // its own value. The second is one second short of it and stays.
  t.cache.enforce_limits();
  EXPECT_EQ(removals(t.cache.service), (std::vector<std::string>{"OLD.EXAMPLE"}));
  // A hit brings the younger one to the head: expiry stops at the tail's
  // young entry although an older one lies before it.
  ASSERT_TRUE(t.driver.hit("younger.example"));
  const SYSTEMTIME next = utc(8, 12, 0, 1);
  HbSetSystemTime(&next);
  // younger.example is now exactly seven days old but stands at the head. The tail, young.example,
  // is 6 days, 12 hours and 1 second old, so the walk ends there and both stay.
  t.cache.enforce_limits();
  EXPECT_EQ(t.cache.GetCount(), 2);
  // By the 30th both entries are more than 27 days old. With the switch off neither goes.
  t.cache.live.CheckExpire = 0;
  const SYSTEMTIME much_later = utc(30, 0, 0, 0);
  HbSetSystemTime(&much_later);
  t.cache.enforce_limits();
  EXPECT_EQ(t.cache.GetCount(), 2);
  // Gives up the set time and then the virtual clock, so that tests run later in this process do
  // not see a standing clock.
  HbSetSystemTime(nullptr);
  HbClockSetVirtual(FALSE);
}

TEST(DnsRecordCache, TheDriversNamesOfRecords) {
  const struct {
    dns_cache_entry entry;
    const char* name;
  } cases[] = {
      {{0, {}, 1, dns_cache_entry::address_form, "", {}, addr("10.20.30.40"), {"x"}}, "40.30.20.10.IN-ADDR.ARPA"},
      {{0, {}, 1, dns_cache_entry::name_form, "Mail.Example.ORG", {}, 0, {}}, "MAIL.EXAMPLE.ORG"},
      {{0, {}, 1, dns_cache_entry::name_form, std::string(300, 'a'), {}, 0, {}}, nullptr},
  };
  for (const auto& c : cases) {
    std::string name = dns_record_cache::driver_name(c.entry);
    // A null name marks the row with 300 letters, for which the result is cut to 259 characters.
    if (c.name)
      EXPECT_EQ(name, c.name);
    else
      EXPECT_EQ(name, std::string(259, 'A'));
  }
}

TEST(DnsRecordCache, ARestoredRecordIsNotNewAndKeepsItsPlace) {
  cache_with_driver t;
  const uint32_t first = t.driver.new_record("first.example", {});
  const std::vector<unsigned char> raw = dns_driver_double::raw_name_record("restored.example", {addr("1.2.3.4")});
  t.driver.request(dns_request::restore_record, raw.data(), static_cast<uint32_t>(raw.size()));
  // Counted plus one by its header and minus one as restored.
  EXPECT_EQ(t.cache.counters[dns_counter::new_records], 1);
  // The one line is that of first.example; restoring a record writes none.
  EXPECT_EQ(t.cache.events.size(), 1u);
  // An ASSERT, because front() and GetTail() below need the entries to be there.
  ASSERT_EQ(t.cache.GetCount(), 2);
  // A new record would have gone to the head. The restored one is put at the tail and
  // first.example keeps its place.
  EXPECT_EQ(t.cache.ids().front(), first);
  EXPECT_EQ(t.cache.GetTail()->host_name, "restored.example");
}

// Messages a faulty or hostile host could send: nothing is read beyond
// what they hold, and nothing unbelievable is logged or cached.
TEST(DnsRecordCache, MessagesThatDoNotHoldWhatTheyName) {
  dns_message_header header;
  header.counter = 5;
  unsigned char data[64] = {};
  data[0] = 42;  // the record id
  const char* host = "parsed.example";
  // The 16 bytes after the record give room for its tail, which holds a pointer here. The
  // alignment is needed because the bytes are then used as a dns_parsed_record.
  alignas(8) unsigned char parsed_bytes[sizeof(dns_parsed_record) + 16] = {};
  auto* parsed = reinterpret_cast<dns_parsed_record*>(parsed_bytes);
  std::memcpy(parsed->tail(), &host, sizeof host);
  alignas(8) unsigned char many_bytes[sizeof(dns_parsed_record) + 16] = {};
  auto* many = reinterpret_cast<dns_parsed_record*>(many_bytes);
  std::memcpy(many->tail(), &host, sizeof host);
  // Far more than the 16 bytes of tail could hold, so the record has to be refused by its count
  // before the tail is walked.
  many->count = 4097;
  const std::string long_name(256, 'n');
  alignas(8) unsigned char long_bytes[sizeof(dns_parsed_record) + 16] = {};
  auto* long_parsed = reinterpret_cast<dns_parsed_record*>(long_bytes);
  const char* long_host = long_name.c_str();
  std::memcpy(long_parsed->tail(), &long_host, sizeof long_host);
  alignas(8) unsigned char null_bytes[sizeof(dns_parsed_record) + 16] = {};
  // Nothing is copied into the tail, so the name pointer stays null.
  auto* null_host = reinterpret_cast<dns_parsed_record*>(null_bytes);

  // The columns are checked apart because a message can pass one stage and fail the next. With a
  // length of 5 the record is counted and logged but not cached; with 9 the same line is logged
  // and the record is cached. Without a header even the count stays 0.
  const struct {
    const char* what;
    dns_cache_message message;
    bool has_header;
    int counted;
    std::vector<std::string> events;
    int cached;
  } cases[] = {
      {"no header", {5, nullptr, data, 20, parsed, 0}, false, 0, {}, 0},
      {"no data", {5, &header, nullptr, 20, parsed, 0}, true, 1, {}, 0},
      {"data below its header", {5, &header, data, 4, parsed, 0}, true, 1, {}, 0},
      {"no raw bytes", {5, &header, data, 5, parsed, 0}, true, 1, {"0|*|0.0.0.0"}, 0},
      {"raw too short for its type", {5, &header, data, 9, parsed, 0}, true, 1, {"0|*|0.0.0.0"}, 1},
      {"no parsed record", {5, &header, data, 20, nullptr, 0}, true, 1, {"0||"}, 0},
      {"parsed count too large", {5, &header, data, 20, many, 0}, true, 1, {}, 0},
      {"parsed name too long", {4, &header, data, 20, long_parsed, 0}, true, 1, {}, 0},
      {"parsed name missing", {6, &header, data, 20, null_host, 0}, true, 1, {}, 0},
      {"cannot cache without data", {3, &header, nullptr, 8, nullptr, 0}, true, 1, {}, 0},
      {"unknown type", {9, &header, data, 20, parsed, 0}, true, 1, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_record_cache cache;
    cache.on_dns_message(&c.message);
    EXPECT_EQ(cache.counters[5], c.counted);
    EXPECT_EQ(cache.events, c.events);
    EXPECT_EQ(cache.GetCount(), c.cached);
  }
  // A new cache, as empty() must hold for the whole map. Reading counters[5], as the loop does,
  // would itself insert an entry with the value 0.
  test_record_cache cache;
  cache.on_dns_message(nullptr);
  EXPECT_TRUE(cache.counters.empty());
}

TEST(DnsRecordCache, TheRawHostNameIsReadOnlyWithinTheData) {
  dns_message_header header;
  unsigned char data[32] = {};
  // The 19 letters fill bytes 13 to 31, right up to the end of the buffer, so the length is the
  // one thing that can end the name.
  std::memcpy(data + 13, "abcdefghijklmnopqrs", 19);  // no NUL within 32 bytes
  const struct {
    // The name starts at byte 13, so a length of 32 leaves 19 letters, 16 leaves "abc", 14 leaves
    // "a" and 13 leaves an empty name.
    uint32_t length;
    const char* host;
  } cases[] = {{32, "abcdefghijklmnopqrs"}, {16, "abc"}, {13, ""}, {14, "a"}};
  for (const auto& c : cases) {
    test_record_cache cache;
    // No parsed record is given, so the name in the log line can come from the raw data alone.
    dns_cache_message message{5, &header, data, c.length, nullptr, 0};
    cache.on_dns_message(&message);
    EXPECT_EQ(cache.events, (std::vector<std::string>{std::string("0|") + c.host + "|"}));
  }
}

}  // namespace
