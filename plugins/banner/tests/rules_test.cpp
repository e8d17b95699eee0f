// The banner rules through the host's rule service, as its journal "harbelt.log" records them, and
// the image file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>

#include "ads_rules.h"
#include "hb_test.h"
#include "rule_service.h"

namespace {

// Runs the rule functions with settings built by hand and compares what the rule service wrote to
// its journal, entry by entry and in order. An entry is a line starting with "engine_service ";
// that prefix of 15 characters is cut off, so an expected text begins with the operation. Record
// contents are compared as lower-case hex. The whole file is read each time, so a test that runs
// several cases has to delete it before each one.
std::vector<std::string> journal() {
  std::istringstream in(hbtest::read_file(hbtest::root_dir() + "/harbelt.log"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("engine_service ", 0) == 0) lines.push_back(line.substr(15));
  return lines;
}

// The loop variable is unsigned so that a byte such as 0xff prints as "ff". As a negative char it
// would widen to "ffffffff" and be cut to "fff" by the buffer.
std::string hex(const std::string& text) {
  std::string out;
  char b[4];
  for (unsigned char c : text) {
    std::snprintf(b, sizeof b, "%02x", c);
    out += b;
  }
  return out;
}

// The on and off records differ in their eighth byte alone, 02 against 00.
const std::string kAdObjectsOn = "send_record 6 22 10 00000002000000022a00";
const std::string kAdObjectsOff = "send_record 6 22 10 00000002000000002a00";
const std::string kTextMarker = "send_record 6 17 0 null";

TEST(ads_rules, apply_by_switches_and_block_type) {
  const struct {
    uint8_t ads, size, block, objects;
    int32_t block_type;
    bool servers;
    std::vector<std::string> expected;
  } cases[] = {
      {1,
       1,
       1,
       1,
       1,
       true,
       {"banner_size 468 60", "keyword \"ad\"", kAdObjectsOn, kTextMarker,
        "send_record 6 22 18 0000080000000800" + hex("a.example") + "00"}},
      {1, 1, 0, 1, 1, false, {kAdObjectsOn, kTextMarker}},
      {0, 1, 1, 0, 2, false, {"banner_size 468 60", kAdObjectsOff}},
      {1, 0, 1, 1, 7, false, {"keyword \"ad\"", kAdObjectsOn}},
  };
  // The cases show which switch governs which entry: EnableBlock 0 drops both the size and the
  // keyword, EnableSize 0 the size, EnableAds 0 the keyword. The object record is sent in every
  // case, and the text marker appears for block type 1 but not for 2 or 7. The server record has
  // 18 bytes: 8 in front, 9 for "a.example" and the NUL.
  for (const auto& c : cases) {
    DeleteFileA((hbtest::root_dir() + "/harbelt.log").c_str());
    ads_settings s;
    s.EnableAds = c.ads;
    s.EnableSize = c.size;
    s.EnableBlock = c.block;
    s.CheckAdObjects = c.objects;
    s.BlockType = c.block_type;
    s.keywords.append("ad");
    // Width in the upper 16 bits, height in the lower: the journal shows this value as "468 60".
    s.sizes.add(468u << 16 | 60);
    if (c.servers) s.trusted_servers.append("a.example");
    rule_service service;
    EXPECT_EQ(apply_ads_rules(s, &service), 1);
    // The casts make the one-byte switches print as numbers instead of characters.
    EXPECT_EQ(journal(), c.expected) << int(c.block) << int(c.ads) << int(c.size) << c.block_type;
  }
}

TEST(ads_rules, image_replacement_names_the_windows_folder_with_slashes) {
  ads_settings s;
  // With block type 0 record 17 carries the image's address, where type 1 sends it without data.
  s.BlockType = 0;
  s.image_path = replacement_image_path();
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, sizeof folder);
  std::string expected = std::string(folder) + "/transp.gif";
  for (char& ch : expected)
    if (ch == '\\') ch = '/';
  EXPECT_EQ(s.image_path, expected);
  rule_service service;
  apply_ads_rules(s, &service);
  const std::string address = "file://" + expected;
  const std::vector<std::string> records = journal();
  ASSERT_EQ(records.size(), 2u);
  // The length counts the closing NUL, which is the "00" after the address.
  EXPECT_EQ(records[1],
            "send_record 6 17 " + std::to_string(address.size() + 1) + " " + hex(address) + "00");
}

TEST(ads_rules, clear_sends_its_four_records_and_nothing_without_a_service) {
  rule_service service;
  EXPECT_EQ(clear_ads_rules(&service), 1);
  EXPECT_EQ(journal(),
            (std::vector<std::string>{"send_record 6 10 0 null", "send_record 6 7 0 null",
                                      "send_record 6 17 0 null", "send_record 6 9 4 00000802"}));
  ads_settings s;
  EXPECT_EQ(clear_ads_rules(nullptr), 1);
  EXPECT_EQ(apply_ads_rules(s, nullptr), 0);
  // Still the four records from the first call: neither call without a service added one.
  EXPECT_EQ(journal().size(), 4u);
}

TEST(ads_rules, a_trusted_server_too_long_for_the_record_is_left_out) {
  ads_settings s;
  s.BlockType = 2;
  s.CheckAdObjects = 0;
  // 8 bytes in front, 1015 characters and the NUL make 1024, the largest record sent. The next
  // name would need 1025 and is left out, so the object record and one server record remain.
  s.trusted_servers.append(std::string(1015, 'a').c_str());
  s.trusted_servers.append(std::string(1016, 'b').c_str());
  rule_service service;
  apply_ads_rules(s, &service);
  const std::vector<std::string> records = journal();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].substr(0, 22), "send_record 6 22 1024 ");
}

TEST(ads_rules, the_image_is_the_49_bytes) {
  const std::string path = hbtest::make_temp_dir("img") + "/transp.gif";
  ASSERT_TRUE(write_replacement_image(path));
  const std::string bytes = hbtest::read_file(path);
  size_t size = 0;
  const unsigned char* image = replacement_image(&size);
  ASSERT_EQ(size, 49u);
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(image), size));
  EXPECT_EQ(hex(bytes),
            "47494638396101000100910000000000ffffffffffff00000021f90401000002002c000000000100010000"
            "02025401003b");
  // The path leads through the image file as if it were a folder, so it can't be created.
  EXPECT_FALSE(write_replacement_image(path + "/no/such/folder/transp.gif"));
}

}  // namespace
