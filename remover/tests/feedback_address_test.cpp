// The feedback address: its seven fields and the date encoding, which
// whatever receives the feedback must be able to undo.
#include <gtest/gtest.h>

#include "feedback_address.h"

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

}  // namespace
