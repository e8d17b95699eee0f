// The cache file: saved at stop, restored at the driver's start in the
// saved order and with the saved times, and read as outside input.
#include <gtest/gtest.h>

#include <cstring>

#include <hb_testing.h>
#include "hb_test.h"

#include "dns_cache_fixture.h"

namespace {

// The bytes of a cache file.
struct file_bytes {
  std::string bytes;
  file_bytes& u8(uint8_t v) { return raw(&v, 1); }
  // Copies the value in the machine's own byte order: on a little-endian machine 5 becomes 05 00
  // 00 00.
  file_bytes& u32(uint32_t v) { return raw(&v, 4); }
  file_bytes& date(double v) { return raw(&v, 8); }
  file_bytes& raw(const void* p, size_t n) {
    bytes.append(static_cast<const char*>(p), n);
    return *this;
  }
  // A header: version, the three switches, the two limits, and for a
  // version above 4 the record count.
  static file_bytes header(uint32_t version, uint32_t max, uint32_t days, uint32_t count) {
    file_bytes f;
    // These fields take 15 bytes, 19 with the count. The second switch is the one read back as
    // CheckCount.
    f.u32(version).u8(0).u8(1).u8(0).u32(max).u32(days);
    if (version > 4) f.u32(count);
    return f;
  }
  // A record takes 12 bytes, its time and length, plus the raw bytes.
  file_bytes& record(double time, const std::vector<unsigned char>& raw_record) {
    date(time).u32(static_cast<uint32_t>(raw_record.size()));
    return raw(raw_record.data(), raw_record.size());
  }
};

std::string cache_path() { return hbtest::root_dir() + "/dns.log"; }

// The lengths of the records sent back (request 1), and whether the reload
// began with request 3.
std::vector<size_t> restored_lengths(const counting_engine_service& service, bool& started) {
  std::vector<size_t> out;
  // Only the very first request counts as the start, and it must carry a single zero byte; with no
  // requests at all, started is false.
  started = !service.requests.empty() && service.requests.front().code == dns_request::reload_start &&
            service.requests.front().bytes == std::string(1, '\0');
  for (const auto& r : service.requests)
    if (r.code == dns_request::restore_record) out.push_back(r.bytes.size());
  return out;
}

// Plays the host's next start on a fresh cache. An empty string writes nothing, so whatever
// already lies at the path, or its absence, is what gets loaded.
struct restarted {
  explicit restarted(const std::string& file) {
    if (!file.empty()) {
      EXPECT_TRUE(hbtest::write_file(cache_path(), file));
    }
    // The path has to be set before on_driver_init, which reads the file.
    t.cache.cache_path = cache_path();
    t.cache.on_driver_init();
  }
  cache_with_driver t;
};

TEST(DnsCacheFile, ARestartKeepsTheOrderAndTheTimes) {
  std::vector<std::string> names;
  std::vector<double> times;
  {
    // The inner scope ends this cache before the restart, so the second one can know only what the
    // file holds.
    cache_with_driver t;
    t.cache.cache_path = cache_path();
    t.cache.on_driver_init();
    for (int i = 0; i < 5; ++i) {
      // The records arrive a day apart, 1 to 5 January at 10:00, so a time lost or reset on
      // loading shows in the comparison.
      const SYSTEMTIME at{2026, 1, 0, static_cast<WORD>(1 + i), 10, 0, 0, 0};
      HbSetSystemTime(&at);
      t.driver.new_record("r" + std::to_string(i) + ".example", {static_cast<uint32_t>(i)});
    }
    // The hit moves r1 to the head, giving r1, r4, r3, r2, r0. That is neither arrival order nor
    // time order, so sorting could not rebuild it.
    ASSERT_TRUE(t.driver.hit("r1.example"));
    for (POSITION p = t.cache.GetHeadPosition(); p;) {
      const dns_cache_entry* e = t.cache.GetNext(p);
      names.push_back(e->host_name);
      times.push_back(e->time);
    }
    t.cache.save_cache();
  }
  restarted r("");
  std::vector<std::string> names_after;
  std::vector<double> times_after;
  for (POSITION p = r.t.cache.GetHeadPosition(); p;) {
    const dns_cache_entry* e = r.t.cache.GetNext(p);
    names_after.push_back(e->host_name);
    times_after.push_back(e->time);
  }
  EXPECT_EQ(names_after, names);
  EXPECT_EQ(times_after, times);
  // Restored records are not new ones: they raise no counter and log no event, and the limits run
  // once for the whole load, not per record.
  EXPECT_EQ(r.t.cache.counters[dns_counter::new_records], 0);
  EXPECT_TRUE(r.t.cache.events.empty());
  EXPECT_EQ(r.t.cache.limits_runs, 1);
  HbSetSystemTime(nullptr);
}

TEST(DnsCacheFile, HeadersAndRecordsAsTheyComeFromTheFile) {
  const auto small = dns_driver_double::raw_name_record("s.example", {1});
  std::vector<unsigned char> r512 = dns_driver_double::raw_name_record(std::string(400, 'x'), {});
  // Zero-padded to exactly 512 bytes, the longest record sent back; 513 is the first length
  // skipped.
  r512.resize(512);
  std::vector<unsigned char> r513(513), r1000(1000);
  // A record that is too long is skipped and reading goes on, but a length beyond the file's end
  // stops it, so the good record after 0xFFFFFFFF is not sent. Versions below 5 give their
  // settings but no records and no limits run. Limits are cut to 100000 and 100, and a field the
  // file does not reach keeps its default.
  const struct {
    const char* what;
    std::string file;
    std::vector<size_t> sent;
    int limits_runs;
    int32_t max, days;
    uint8_t check_count;
  } cases[] = {
      {"missing", "", {}, 1, 100, 7, 1},
      {"version 4", file_bytes::header(4, 50, 3, 0).record(1, small).bytes, {}, 0, 50, 3, 1},
      {"version 5", file_bytes::header(5, 50, 3, 1).record(1, small).bytes, {small.size()}, 1, 50, 3, 1},
      {"512, 513 and 1000 bytes",
       file_bytes::header(5, 50, 3, 4).record(1, r512).record(1, r513).record(1, r1000).record(1, small).bytes,
       {512, small.size()}, 1, 50, 3, 1},
      {"a length beyond the end", file_bytes::header(5, 50, 3, 3).record(1, small).date(1).u32(400).raw("abc", 3).bytes,
       {small.size()}, 1, 50, 3, 1},
      {"a huge length", file_bytes::header(5, 50, 3, 3).date(1).u32(0xFFFFFFFF).record(1, small).bytes, {}, 1, 50, 3, 1},
      {"more records counted than held", file_bytes::header(5, 50, 3, 1000).record(1, small).bytes, {small.size()}, 1,
       50, 3, 1},
      {"huge limits", file_bytes::header(5, 0xFFFFFFFF, 0xFFFFFFFF, 0).bytes, {}, 1, 100000, 100, 1},
      {"limits at their ends", file_bytes::header(5, 100000, 100, 0).bytes, {}, 1, 100000, 100, 1},
      {"a header cut short", file_bytes().u32(5).u8(0).u8(0).bytes, {}, 1, 100, 7, 0},
      {"an old header cut short", file_bytes().u32(3).u8(0).bytes, {}, 0, 100, 7, 1},
      {"an empty file", std::string(), {}, 1, 100, 7, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the rows that write no file would load the one left by the row before.
    std::remove(cache_path().c_str());
    // This row and "missing" both hold an empty string, so the name decides whether a file of zero
    // bytes is made.
    if (std::string(c.what) == "an empty file") {
      ASSERT_TRUE(hbtest::write_file(cache_path(), ""));
    }
    restarted r(c.file);
    bool started = false;
    EXPECT_EQ(restored_lengths(r.t.cache.service, started), c.sent);
    // The reload is announced even when there is nothing to restore.
    EXPECT_TRUE(started);
    EXPECT_EQ(r.t.cache.limits_runs, c.limits_runs);
    EXPECT_EQ(r.t.cache.live.MaxRecordsCount, c.max);
    EXPECT_EQ(r.t.cache.live.ExpireDays, c.days);
    EXPECT_EQ(r.t.cache.live.CheckCount, c.check_count);
    EXPECT_TRUE(r.t.cache.driver_initialised);
  }
}

TEST(DnsCacheFile, TheSavedBytes) {
  cache_with_driver t;
  t.cache.cache_path = cache_path();
  t.cache.on_driver_init();
  t.cache.live.MaxRecordsCount = 20;
  t.driver.new_record("a.example", {7});
  // Replaces the clock's time with a value a double holds exactly, so the expected bytes can be
  // written out.
  t.cache.GetHead()->time = 2.5;
  // An entry without a raw record is still saved and counted, as its time and a length of 0.
  auto* bare = new dns_cache_entry;
  bare->time = 1.25;
  t.cache.AddTail(bare);
  t.cache.save_cache();
  const auto raw = dns_driver_double::raw_name_record("a.example", {7});
  file_bytes expected;
  // Version, switches, limit 20, the default 7 days and a count of 2, then the entries from head
  // to tail.
  expected.u32(5).u8(1).u8(1).u8(1).u32(20).u32(7).u32(2).record(2.5, raw).date(1.25).u32(0);
  EXPECT_EQ(hbtest::read_file(cache_path()), expected.bytes);
}

TEST(DnsCacheFile, AStopBeforeTheDriverStartedKeepsTheFile) {
  ASSERT_TRUE(hbtest::write_file(cache_path(), "saved"));
  cache_with_driver t;
  t.cache.cache_path = cache_path();
  t.driver.new_record("a.example", {});
  // Since on_driver_init never ran, the cache has not read the file; writing now would replace the
  // saved records with this single one.
  t.cache.save_cache();
  EXPECT_EQ(hbtest::read_file(cache_path()), "saved");
}

TEST(DnsCacheFile, AFailedWriteKeepsThePreviousCache) {
  ASSERT_TRUE(hbtest::write_file(cache_path(), "saved"));
  // The new file cannot be made where a folder stands.
  ASSERT_TRUE(CreateDirectoryA((cache_path() + ".new").c_str(), nullptr));
  cache_with_driver t;
  t.cache.cache_path = cache_path();
  // Set by hand to get past the check that the previous test relies on; otherwise the file would
  // stay unchanged without a write being tried.
  t.cache.driver_initialised = true;
  t.driver.new_record("a.example", {});
  t.cache.save_cache();
  EXPECT_EQ(hbtest::read_file(cache_path()), "saved");
}

}  // namespace
