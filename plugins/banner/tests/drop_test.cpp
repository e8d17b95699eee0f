// The keyword proposal cut from a link dropped on the trash can: the at sign, the first line,
// blanks, the scheme and the final "/", and reads bounded by the section's size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "ad_drop.h"
#include "base/trace_log.h"
#include "live_allocations.h"

namespace {

TEST(ad_drop_text, table) {
  const struct {
    std::string text;
    bool taken;
    const char* line;
    const char* keyword;
  } cases[] = {
      {std::string("http://ads.example/banner/\0", 27), true, "http://ads.example/banner/",
       "ads.example/banner"},
      {"  https://a.example/x \r\nsecond", true, "https://a.example/x", "a.example/x"},
      {"\r\n\n\tbanner.gif\nmore", true, "banner.gif", "banner.gif"},
      {"mailto:someone@ads.example/", true, "ads.example/", "ads.example"},
      {"one@two@three", true, "two@three", "two@three"},
      {"x://", true, "x://", ""},
      {"\r\n \t \r\n", false, "", ""},
      {"", false, "", ""},
      {"@", false, "", ""},
  };
  for (const auto& c : cases) {
    ad_drop drop;
    EXPECT_EQ(prepare_ad_drop(c.text.data(), c.text.size(), drop), c.taken) << c.text;
    if (!c.taken) continue;
    EXPECT_EQ(drop.line, c.line) << c.text;
    EXPECT_EQ(drop.keyword, c.keyword) << c.text;
  }
}

TEST(ad_drop_text, reads_stop_at_the_size_and_the_limits_hold) {
  // No NUL within the size: the text ends there.
  const std::string bare = "http://a.example/abcdef";
  ad_drop drop;
  ASSERT_TRUE(prepare_ad_drop(bare.data(), 18, drop));
  EXPECT_EQ(drop.line, "http://a.example/a");
  // Only 999 bytes are looked at, and a line keeps 499.
  const std::string long_line = std::string(998, 'k') + "\nnext";
  ASSERT_TRUE(prepare_ad_drop(long_line.data(), long_line.size(), drop));
  EXPECT_EQ(drop.line.size(), 499u);
  const std::string late = std::string(999, ' ') + "late";
  EXPECT_FALSE(prepare_ad_drop(late.data(), late.size(), drop));
}

TEST(ad_drop_text, fuzz_random_bytes_stay_within_their_limits_and_leave_no_heap) {
  trace_log::set_flags(0);  // the debugger's output would keep the lines
  for (uint32_t seed = 20261215; seed < 20261215 + 10; ++seed) {
    const long before = live_allocations();
    std::mt19937 random(seed);
    for (int round = 0; round < 300; ++round) {
      std::vector<char> bytes(random() % 1500);
      for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? "@\r\n /:"[random() % 6] : random());
      ad_drop drop;
      if (prepare_ad_drop(bytes.data(), bytes.size(), drop)) {
        EXPECT_LE(drop.line.size(), 499u);
        EXPECT_LE(drop.keyword.size(), drop.line.size());
        EXPECT_FALSE(drop.line.empty());
      }
    }
    EXPECT_EQ(live_allocations(), before) << seed;
  }
  trace_log::set_flags(trace_log::default_flags);
}

}  // namespace
