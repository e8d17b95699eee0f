// The settings pushed to the driver and withdrawn, in their order, and the
// machine's domain they carry.
#include <gtest/gtest.h>

#include <cstdio>

#include <hb_testing.h>
#include "hb_test.h"

#include "dns_cache_fixture.h"

namespace {

// Checks the exact requests a cache sends when settings are applied or cleared, by turning the
// recorded calls into "code:hex" lines that compare as text. The domain is read when the cache is
// constructed, so resolv.conf has to be written before that.
std::vector<std::string> journal(const counting_engine_service& service) {
  std::vector<std::string> out;
  for (const auto& r : service.requests) {
    std::string line = std::to_string(r.code) + ":";
    for (unsigned char c : r.bytes) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02x", c);
      line += hex;
    }
    out.push_back(line);
  }
  return out;
}

class DnsDriverChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hbtest::write_file(hbtest::root_dir() + "/resolv.conf", "search ab.example\n"));
  }
};

TEST_F(DnsDriverChannel, ApplyAndClearInTheirOrder) {
  test_record_cache cache;
  EXPECT_EQ(cache.local_domain, "ab.example");
  cache.live.DnsExclusion.append("one.example");
  cache.live.DnsExclusion.append("two");
  cache.live.BlockInvalidDns = 0;
  cache.live.dns_level = 0x01020304;
  cache.live.dns_length = 10;
  cache.apply_settings(true);
  // Code -4 is the fixture's mark for set_dns_cache. Request 9 empties the exclusion list before
  // each 8 adds a site with its terminator, so "two" is 74 77 6f 00. In request 12 the level
  // 0x01020304 appears low byte first as 04 03 02 01, then the length 10 as 0a 00 00 00.
  EXPECT_EQ(journal(cache.service),
            (std::vector<std::string>{"-4:01", "9:", "8:6f6e652e6578616d706c6500", "8:74776f00", "10:00",
                                      "12:0000000000040302010a000000", "13:61622e6578616d706c6500"}));
  cache.service.requests.clear();
  cache.clear_driver_settings();
  EXPECT_EQ(journal(cache.service), (std::vector<std::string>{"-4:00", "10:00", "9:"}));
}

TEST_F(DnsDriverChannel, WithoutExclusionsOnlyTheListIsEmptied) {
  test_record_cache cache;
  cache.live.Enabled = 0;
  cache.apply_settings(false);
  auto lines = journal(cache.service);
  // With no sites there is no request 8, which leaves five of the seven lines above.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "-4:00");
  EXPECT_EQ(lines[1], "9:");
  EXPECT_EQ(lines[2], "10:01");
}

TEST_F(DnsDriverChannel, WithoutTheRuleServiceNothingIsSent) {
  test_record_cache cache;
  // Only the pointer is cleared; the service itself stays, so its empty list proves that nothing
  // was sent.
  cache.engine = nullptr;
  cache.apply_settings(true);
  cache.clear_driver_settings();
  cache.on_driver_init();
  EXPECT_TRUE(cache.service.requests.empty());
}

TEST_F(DnsDriverChannel, AnUnknownDomainIsEmpty) {
  ASSERT_TRUE(hbtest::write_file(hbtest::root_dir() + "/resolv.conf", "nameserver 10.0.0.1\n"));
  test_record_cache cache;
  cache.apply_settings(true);
  EXPECT_EQ(journal(cache.service).back(), "13:00");
}

TEST_F(DnsDriverChannel, TheCacheFileLiesBesideTheModule) {
  const std::string path = dns_record_cache::cache_file_beside(nullptr);
  // "dns.log" takes seven characters, so the separator is the eighth from the end.
  ASSERT_GT(path.size(), 8u);
  EXPECT_EQ(path.substr(path.size() - 7), "dns.log");
  EXPECT_NE(std::string("/\\").find(path[path.size() - 8]), std::string::npos);
}

}  // namespace
