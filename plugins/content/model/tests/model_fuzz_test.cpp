// Seeded random inputs for the state-code reader and the site names: no
// crash, every written code readable again, refused names never listed or
// pushed, and the heap back where it started after each batch.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstring>
#include <random>

#include "site_rules.h"

namespace {

struct counting_service : engine_service {
  int set_dns_cache(int) override { return 0; }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int send_record(int, int code, const void* data, uint32_t length, int, int, int) override {
    const char* pattern = static_cast<const char*>(data) + 8;
    if (code == host_rule::clear_code) return 1;
    if (length != std::strlen(pattern) + 9 || !is_acceptable_site_name(pattern)) ++bad;
    ++sent;
    return 1;
  }
  int answer(int, const void*, uint32_t, int, int, int) override { return 0; }
  double time_to_date(uint32_t, uint32_t) override { return 0; }
  int sent = 0;
  int bad = 0;
};

// A text of random bytes (no NUL) of up to max_length, biased towards
// the characters the readers look at.
void random_text(std::mt19937& random, char* out, size_t max_length) {
  static const char kLikely[] = "0123#4=_;[ \x7fhttp:/HTTP";
  const size_t length = random() % (max_length + 1);
  for (size_t i = 0; i < length; ++i) {
    const unsigned pick = random() % 4;
    out[i] = pick == 0 ? kLikely[random() % (sizeof kLikely - 1)] : static_cast<char>(1 + random() % 255);
  }
  out[length] = '\0';
}

size_t heap_in_use() {
  return mallinfo2().uordblks;
}

TEST(model_fuzz, state_codes_of_any_text_are_read_and_written_back_alike) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    std::mt19937 random(seed);
    int mismatches = 0;
    static char text[64];
    const size_t before = heap_in_use();
    for (int n = 0; n < 500; ++n) {
      random_text(random, text, 40);
      host_config config;
      config.set_host(random() % 2 ? "*" : "site.example", random() % 2 == 0);
      config.parse_state_code(text);
      char written[100];
      config.write_state_code(written, sizeof written);
      host_config again(config);
      again.parse_state_code(written);
      if (again.differs(&config) != 0 || std::strlen(written) != kItemCount || std::strchr(written, '#')) ++mismatches;
    }
    const size_t after = heap_in_use();
    EXPECT_EQ(mismatches, 0) << seed;
    EXPECT_EQ(after, before) << seed;
  }
}

// One batch of random names into a fresh settings object, applied and
// cleared; the names the list took wrongly are counted.
int site_name_batch(uint32_t seed, counting_service& service) {
  std::mt19937 random(seed);
  static char name[1100];
  int wrong = 0;
  site_settings settings;
  for (int n = 0; n < 300; ++n) {
    random_text(random, name, random() % 8 == 0 ? 1090 : 24);
    const bool acceptable = is_acceptable_site_name(name);
    const int count = settings.sites.count();
    host_config* entry = settings.sites.add_site(name);
    // "http://http://x" is acceptable as given, but its entry's name is not.
    if (entry && !acceptable) ++wrong;
    if (!entry && settings.sites.count() != count) ++wrong;
    if (entry && settings.sites.find(entry->get_name()) != entry) ++wrong;
  }
  settings.apply_rules(&service);
  settings.clear_rules(&service);
  return wrong;
}

TEST(model_fuzz, site_names_are_listed_and_pushed_only_when_acceptable) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    counting_service warm_up, service;
    // The first batch may set up what the library keeps for the process.
    site_name_batch(seed, warm_up);
    const size_t before = heap_in_use();
    const int wrong = site_name_batch(seed, service);
    const size_t after = heap_in_use();
    EXPECT_EQ(wrong, 0) << seed;
    EXPECT_EQ(service.bad, 0) << seed;
    EXPECT_GT(service.sent, 2) << seed;
    EXPECT_EQ(after, before) << seed;
  }
}

}  // namespace
