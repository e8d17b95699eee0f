// The record cache of dnsstore.hfp in the host stand-in, fed by the host's
// driver double: the count limit and its removals sent to the driver, hits
// and removals by record id, the address test, the cache file written at
// the host's end and read back, in its order, at the next start.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <hb_testing.h>

#include "hb_test.h"

namespace {

namespace fs = std::filesystem;

std::string install_host(const char* hint) {
  const std::string folder = hbtest::make_temp_dir(hint) + "/";
  for (const char* name : {"harbelt", "engine.dll", "hb_data.dll", "hb_data.en", "libplatform.so", "libhbaccess.so",
                           "libhbmfc.so", "rc_macro.lst", "hbst_ui.dll", "dnsstore.hfp"}) {
    const fs::path from = fs::path(hbtest::out_dir()) / name;
    if (fs::exists(from)) fs::copy_file(from, fs::path(folder) / name);
  }
  return folder;
}

// Runs the host with the plug-in and the feed's lines; its output.
std::string run_host(const std::string& folder, const std::string& feed, const std::vector<std::string>& more = {}) {
  std::ofstream(folder + "feed.txt") << feed;
  std::vector<std::string> args = {folder + "harbelt", "--verbose", "--count", "1", "--plugin", folder + "dnsstore.hfp",
                                   "--feed", folder + "feed.txt"};
  args.insert(args.end(), more.begin(), more.end());
  hbtest::running_program host;
  EXPECT_TRUE(host.start(args, hbtest::this_environment()));
  EXPECT_EQ(host.wait(), 0) << host.output();
  return host.output();
}

// The lines of the output that hold the text, from the text on.
std::vector<std::string> lines_with(const std::string& output, const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while ((at = output.find(text, at)) != std::string::npos) {
    const size_t end = output.find('\n', at);
    out.push_back(output.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? output.size() : end;
  }
  return out;
}

// The host names of the cache file's records (the driver double's raw
// records hold the name at offset 8), head to tail.
std::vector<std::string> saved_names(const std::string& file) {
  const std::string bytes = hbtest::read_file(file);
  std::vector<std::string> names;
  for (size_t at = 19; at + 12 <= bytes.size();) {
    uint32_t length = 0;
    std::memcpy(&length, bytes.data() + at + 8, 4);
    if (length > 8) names.emplace_back(bytes.c_str() + at + 12 + 8);
    at += 12 + length;
  }
  return names;
}

TEST(DnsCacheInHost, TheLimitHitsRemovalsAndTheAddressTest) {
  const std::string folder = install_host("dnscache");
  std::ofstream(folder + "harbelt.ini") << "[DNS]\r\nMaxRecordsCount=2\r\n";
  const std::string out = run_host(folder,
                                   "dns new one.example 10.0.0.1\n"
                                   "dns new two.example 10.0.0.2\n"
                                   "dns new three.example 10.0.0.3\n"
                                   "dns hit two.example\n"
                                   "dns new-ptr 10.20.30.40 p.example,q.example\n"
                                   "dns removed two.example\n"
                                   "dns cannot 10.9.9.9\n"
                                   "dns cannot 10.9.9.8\n",
                                   {"--excluded", "10.9.9.9"});
  // The tails removed over the limit, each sent to the driver by its name.
  EXPECT_EQ(lines_with(out, "engine_service send_record 4 2 "),
            (std::vector<std::string>{"engine_service send_record 4 2 12 4f4e452e4558414d504c4500",
                                      "engine_service send_record 4 2 14 54485245452e4558414d504c4500"}))
      << out;
  EXPECT_EQ(lines_with(out, "dns-event "),
            (std::vector<std::string>{"dns-event one.example | New record | 10.0.0.1",
                                      "dns-event two.example | New record | 10.0.0.2",
                                      "dns-event three.example | New record | 10.0.0.3",
                                      "dns-event two.example | Cache hits | 10.0.0.2",
                                      "dns-event p.example, q.example | New record | 10.20.30.40",
                                      "dns-event two.example | Record deleted | 10.0.0.2",
                                      "dns-event --- | Cannot cache | 10.9.9.8"}))
      << out;
  EXPECT_NE(out.find("is_address_excluded 10.9.9.9 -> 1"), std::string::npos) << out;
  EXPECT_NE(out.find("is_address_excluded 10.9.9.8 -> 0"), std::string::npos) << out;
  // Saved at the host's end beside the module: the one record left.
  EXPECT_EQ(saved_names(folder + "dns.log"), (std::vector<std::string>{"40.30.20.10.in-addr.arpa"}));
}

TEST(DnsCacheInHost, ARestartKeepsTheOrderAndTheRestoredRecordsAnswerToTheirIds) {
  const std::string folder = install_host("dnsrestart");
  run_host(folder,
           "dns new a.example 10.0.0.1\n"
           "dns new b.example 10.0.0.2\n"
           "dns new c.example 10.0.0.3\n"
           "dns hit a.example\n");
  EXPECT_EQ(saved_names(folder + "dns.log"), (std::vector<std::string>{"a.example", "c.example", "b.example"}));
  // The next start sends them back; the driver re-creates them under new
  // ids, by which a hit finds its record.
  const std::string out = run_host(folder, "dns hit c.example\n");
  EXPECT_EQ(lines_with(out, "engine_service send_record 4 1 ").size(), 3u) << out;
  EXPECT_EQ(lines_with(out, "dns-event "), (std::vector<std::string>{"dns-event c.example | Cache hits | 10.0.0.3"}));
  EXPECT_EQ(saved_names(folder + "dns.log"), (std::vector<std::string>{"c.example", "a.example", "b.example"}));
}

TEST(DnsCacheInHost, LongRecordsInTheCacheFileAreSkipped) {
  const std::string folder = install_host("dnslong");
  // Version 5, the switches, limits 100 and 7 days, four records: 512,
  // 513 and 1000 bytes, then a short one. The first two bytes of each
  // raw record's type field make every record an address record.
  std::string file;
  auto u32 = [&](uint32_t v) { file.append(reinterpret_cast<const char*>(&v), 4); };
  u32(5);
  file += std::string("\1\1\1", 3);
  u32(100);
  u32(7);
  u32(4);
  auto record = [&](const std::string& name, size_t length) {
    std::string raw = std::string("\x10\x0e\0\0\0\1\0\0", 8) + name + '\0';
    raw.resize(std::max(raw.size(), length), 'x');
    const double time = 60000;  // in 2064: not expired
    file.append(reinterpret_cast<const char*>(&time), 8);
    u32(static_cast<uint32_t>(raw.size()));
    file += raw;
  };
  record("five-twelve.example", 512);
  record("five-thirteen.example", 513);
  record("thousand.example", 1000);
  record("short.example", 0);
  ASSERT_TRUE(hbtest::write_file(folder + "dns.log", file));
  const std::string out = run_host(folder, "");
  std::vector<std::string> lengths;
  for (const std::string& line : lines_with(out, "engine_service send_record 4 1 "))
    lengths.push_back(line.substr(31, line.find(" ", 31) - 31));
  EXPECT_EQ(lengths, (std::vector<std::string>{"512", "22"})) << out;
  EXPECT_EQ(lines_with(out, "engine_service send_record 4 3 ").size(), 1u);
  EXPECT_EQ(saved_names(folder + "dns.log"), (std::vector<std::string>{"five-twelve.example", "short.example"}));
}

}  // namespace
