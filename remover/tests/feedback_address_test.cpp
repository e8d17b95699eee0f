// The feedback address: its seven fields, the date encoding, which
// whatever receives the feedback must be able to undo, and the date of the
// installer's log, never one read through a link.
#include <gtest/gtest.h>
#include <hb_testing.h>

#include <filesystem>

#include "feedback_address.h"
#include "hb_test.h"

namespace {

TEST(FeedbackAddress, EveryDatePartEncodesToOneByteAndBack) {
  for (int value = 0; value < 256; ++value) {
    const int byte = encode_date_part(value);
    EXPECT_GE(byte, 0);
    EXPECT_LT(byte, 256);
    EXPECT_EQ(decode_date_part(byte), value);
  }
}

TEST(FeedbackAddress, SevenFieldsOverTheSecureEndpoint) {
  SYSTEMTIME date{};
  date.wYear = 2026, date.wMonth = 12, date.wDay = 15;
  const struct {
    const SYSTEMTIME* date;
    const char* language;
    const char* address;
  } cases[] = {
      // 2026 is 46 after 1980: 46 * 37 + 11 = 1713, 177 in a byte; 12 -> 199; 15 -> 54.
      {&date, "en", "https://feedback.quellor.example/uninstall/000001177199054101110.php"},
      {nullptr, "de", "https://feedback.quellor.example/uninstall/000001000000000100101.php"},
      {nullptr, "x", "https://feedback.quellor.example/uninstall/000001000000000120000.php"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(feedback_address(c.date, c.language), c.address) << c.language;
}

// The date is the log's own: a link of its name counts as no log and tells
// nothing of the file it points at.
TEST(FeedbackAddress, TheDateIsTheLogsOwnNeverALinksTarget) {
  namespace fs = std::filesystem;
  const std::string folder = hbtest::make_temp_dir("dated") + "/";
  ASSERT_TRUE(hbtest::write_file(folder + "log", "log"));
  fs::create_symlink(folder + "log", folder + "link");
  SYSTEMTIME date{};
  EXPECT_TRUE(file_change_date(folder + "log", date));
  EXPECT_GE(date.wYear, 2024);
  EXPECT_FALSE(file_change_date(folder + "link", date));
  EXPECT_FALSE(file_change_date(folder + "absent", date));
}

}  // namespace
