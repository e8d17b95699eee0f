// The value forms of a description block, as tables.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include "update/parser/qus_values.h"

namespace {

// A base prefix may use either case of x, and a number ends at the first character that does not
// belong to it, so "12 rest" gives 12. A prefix without digits and a minus sign are both refused.
// "1x10" gives 16, the hexadecimal 10, not 1.
TEST(QusValues, Numbers) {
  const struct {
    const char* text;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"0x0000001F\r\n", true, 31}, {"0XfF", true, 255}, {"12 rest", true, 12}, {"7", true, 7},
      {"x", false, 0},            {"0x", false, 0},    {"", false, 0},         {"-3", false, 0},
      {"abc", false, 0},          {"1x10", true, 16},
  };
  for (const auto& c : cases) {
    uint32_t value = 0;
    EXPECT_EQ(read_number(c.text, &value), c.ok) << c.text;
    // The value is compared only for accepted rows, so the zeros in the refused rows are fillers
    // and promise nothing about the output after a failure.
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  int32_t build = 0;
  // The sign is what sets this reader apart: read_number refuses "-3" above.
  EXPECT_TRUE(read_decimal("-42\r\n", &build));
  EXPECT_EQ(build, -42);
  EXPECT_FALSE(read_decimal("n", &build));
}

TEST(QusValues, TextsFlagsAndTimes) {
  std::string text;
  // Quotes keep the comma and end the text; without them it runs to the line's end or to the end
  // of the input.
  EXPECT_TRUE(read_text("\"Firewall, core\"\r\nSize=1", &text));
  EXPECT_EQ(text, "Firewall, core");
  EXPECT_TRUE(read_text("core.zip\r\nDescr=x", &text));
  EXPECT_EQ(text, "core.zip");
  EXPECT_TRUE(read_text("last", &text));
  EXPECT_EQ(text, "last");
  EXPECT_FALSE(read_text("\"never closed\r\n", &text));
  for (const char* yes : {"1", "True", "yes", "Y", "t"}) EXPECT_TRUE(read_flag(yes)) << yes;
  // A leading blank is not skipped for flags, so " 1" is false, and so is an empty text.
  for (const char* no : {"0", "false", "", "N", " 1"}) EXPECT_FALSE(read_flag(no)) << no;
  FILETIME time = {};
  // The day comes before the month, so 05.03 is 5 March. The text carries no seconds, and they
  // must come back as 0.
  ASSERT_TRUE(read_time("05.03.2004 17:45\r\nSize=2", &time));
  SYSTEMTIME back = {};
  FileTimeToSystemTime(&time, &back);
  EXPECT_EQ(back.wDay, 5);
  EXPECT_EQ(back.wMonth, 3);
  EXPECT_EQ(back.wYear, 2004);
  EXPECT_EQ(back.wHour, 17);
  EXPECT_EQ(back.wMinute, 45);
  EXPECT_EQ(back.wSecond, 0);
  EXPECT_FALSE(read_time("tomorrow", &time));
  // The pattern "%d.%d.%d %d:%d": blanks before each number, none needed
  // before the hour; every field on the first line.
  const struct {
    const char* text;
    bool ok;
    WORD day, hour, minute;
  } times[] = {
      {" 5. 3.2004  7:05", true, 5, 7, 5},   {"6.3.2004\t8:9", true, 6, 8, 9}, {"7.3.200408:10", false, 0, 0, 0},
      {"5.3.2004", false, 0, 0, 0},           {"5-3-2004 17:45", false, 0, 0, 0}, {"5.3.2004\r\n17:45", false, 0, 0, 0},
  };
  // In "7.3.200408:10" the year takes every digit up to the colon, which leaves no hour to read,
  // so the row is refused.
  for (const auto& t : times) {
    FILETIME got = {};
    ASSERT_EQ(read_time(t.text, &got), t.ok) << t.text;
    if (!t.ok) continue;
    FileTimeToSystemTime(&got, &back);
    EXPECT_EQ(back.wDay, t.day) << t.text;
    EXPECT_EQ(back.wHour, t.hour) << t.text;
    EXPECT_EQ(back.wMinute, t.minute) << t.text;
  }
}

TEST(QusValues, KeysByFirstOccurrenceAndIdLists) {
  // A description holding "ID=" before the id's own line gives that id.
  const std::string block = "Descr=\"see ID=0x00000002\"\r\nID=0x00000001\r\nRequired=0x00000003, 0x00000004\r\nHidden=1";
  auto id = find_key(block, "ID");
  ASSERT_TRUE(id);
  uint32_t value = 0;
  ASSERT_TRUE(read_number(*id, &value));
  EXPECT_EQ(value, 2u);
  EXPECT_FALSE(find_key(block, "Size"));
  auto required = find_key(block, "Required");
  ASSERT_TRUE(required);
  EXPECT_EQ(read_id_list(*required), (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(read_id_list("\r\n"), std::vector<uint32_t>{});
  // Commas, line breaks and blanks separate ids, but the first thing that is not a number ends the
  // list: the 4 after "x" is not taken.
  EXPECT_EQ(read_id_list("1,2\n3 x 4"), (std::vector<uint32_t>{1, 2, 3}));
}

TEST(QusValues, OneScanOfABlockAnswersAsTheSearch) {
  std::string crowded;
  // Forty entries share the key "a", so the scan has to keep the first of them, as the search
  // does. "ExecID=7" ahead of "ID=8" checks that both treat a key's name at the end of a longer
  // one alike.
  for (int i = 0; i < 40; ++i) crowded += "a=" + std::to_string(i) + "\r\n";
  crowded += "ExecID=7\r\nID=8\r\nSize=9";
  const std::string blocks[] = {
      "Descr=\"see ID=0x00000002\"\r\nID=0x00000001\r\nHidden=1",
      "=ID=\r\nTitle=\"a=b\"\r\nExec=x.dll",
      "",
      "ID",
      crowded,
  };
  for (const std::string& block : blocks) {
    const qus_block scanned(block);
    for (const char* key : {"ID", "Descr", "Hidden", "Title", "Exec", "Size", "a", "Missing", ""}) {
      auto expected = find_key(block, key);
      auto got = scanned.find(key);
      ASSERT_EQ(got.has_value(), expected.has_value()) << block << " / " << key;
      if (got) {
        // The addresses are compared, not the texts: the scan must point into this very block at
        // the same place, so a copy or a later equal value would fail.
        EXPECT_EQ(got->data(), expected->data()) << block << " / " << key;
      }
    }
  }
}

}  // namespace
