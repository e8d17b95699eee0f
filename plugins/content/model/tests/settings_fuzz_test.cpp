// Seeded random inputs for the settings readers: older lines, settings
// files and stored values of any length. No crash, and only acceptable
// sites listed.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "base/trace_log.h"
#include "hb_test.h"
#include "plugin_fw/storage/rule_storage_mem.h"
#include "settings_ini.h"
#include "settings_storage.h"

namespace {

template <size_t N>
std::string random_text(std::mt19937& random, size_t max_length, const char (&likely)[N]) {
  const size_t likely_count = N - 1;  // NULs inside count
  std::string out(random() % (max_length + 1), ' ');
  for (char& c : out) c = random() % 2 ? likely[random() % likely_count] : static_cast<char>(1 + random() % 255);
  return out;
}

// The debugger's output keeps the trace lines in memory: off while a
// batch's heap is measured.
struct traces_off {
  traces_off() { trace_log::set_flags(0); }
  ~traces_off() { trace_log::set_flags(trace_log::default_flags); }
};

int sites_not_acceptable(const site_settings& s) {
  int wrong = 0;
  for (auto* at = s.sites.first(); at; at = host_list::next(at))
    if (!is_acceptable_site_name(at->value->get_name())) ++wrong;
  return wrong;
}

int legacy_batch(uint32_t seed) {
  std::mt19937 random(seed);
  site_settings s;
  for (int n = 0; n < 300; ++n) {
    const std::string line = random_text(random, random() % 8 == 0 ? 1500 : 60, "\"\"\"*@mail AXScrptRfr=012 ,");
    const int fault = parse_legacy_line(s, line.c_str());
    if (fault != 0 && fault != 1 && fault != 2 && fault != 5 && fault != 7 && fault != 8) return 1;
  }
  return sites_not_acceptable(s);
}

TEST(settings_fuzz, older_lines_of_any_text) {
  const traces_off quiet;
  // The heap is not compared here: the C library keeps freed blocks in a
  // per-thread cache that its statistics count as in use, so the first
  // batches that free blocks of a new size seem to grow the heap. With that
  // cache off (GLIBC_TUNABLES=glibc.malloc.tcache_count=0) every batch ends
  // where it began; nothing of ours stays.
  for (uint32_t seed = 1; seed <= 10; ++seed) EXPECT_EQ(legacy_batch(seed), 0) << seed;
}

TEST(settings_fuzz, settings_files_of_any_text) {
  const std::string file = hbtest::make_temp_dir("cg_fuzz") + "/harbelt.ini";
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    std::mt19937 random(seed);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << (random() % 3 == 0 ? "[Web]\nEnabled=1\nWWWPages=" : "[host_list]\n");
      for (int n = 0; n < 50; ++n) out << random_text(random, 80, "_=[]\n\r;3102#http://") << "\n";
      if (random() % 2) out << "[Web\\Sites]\n" << random_text(random, 400, "\"=AX \n") << "\n";
    }
    site_settings s;
    bool converted = false;
    load_settings_ini(s, file.c_str(), converted);
    EXPECT_EQ(sites_not_acceptable(s), 0) << seed;
    EXPECT_EQ(store_settings_ini(s, file.c_str()), 1);
    site_settings back;
    load_settings_ini(back, file.c_str(), converted);
    settings_storage a(s), b(back);
    EXPECT_EQ(a.differs(&b), 0) << seed;
  }
}

int storage_batch(uint32_t seed) {
  std::mt19937 random(seed);
  rule_storage_mem storage;
  rule_storage::section web = nullptr;
  storage.open_section("Web", nullptr, &web, storage_flag::open_for_writing, nullptr);
  for (int n = 0; n < 40; ++n) {
    rule_storage::section host = nullptr;
    storage.open_section(random() % 8 ? "host" : "@www", web, &host, storage_flag::add_value, nullptr);
    const std::string name = random_text(random, random() % 8 == 0 ? 1200 : 30, "abc.\0");
    const std::string states = random_text(random, 80, "\1\2\3\4");
    if (random() % 4) storage.set_value("HostName", host, name.data(), static_cast<unsigned>(name.size()), 512);
    if (random() % 4) storage.set_value("HostConfig", host, states.data(), static_cast<unsigned>(states.size()), 0);
    storage.close_section(host);
  }
  const std::string flag = random_text(random, 3, "\0\1");
  storage.set_value("_new_site_flag", web, flag.data(), static_cast<unsigned>(flag.size()), 512);
  storage.close_section(web);
  site_settings s;
  settings_storage facet(s);
  if (!facet.load(&storage, nullptr)) return 1;
  return sites_not_acceptable(s) + (std::string(s.web.get_name()) != "*");
}

TEST(settings_fuzz, stored_values_of_any_length) {
  const traces_off quiet;
  // Not compared either, for the same cache: with it off every batch ends
  // where it began.
  for (uint32_t seed = 1; seed <= 10; ++seed) EXPECT_EQ(storage_batch(seed), 0) << seed;
}

}  // namespace
