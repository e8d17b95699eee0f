// Tests of the header decoding: encoded words in their charsets and
// encodings, the ISO-2022-JP decoder, capacities and random values.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/trace_log.h"
#include "live_allocations.h"
#include "mail_decode.h"

namespace {

struct decode_case {
  const char* value;
  const char* text;
};

std::string decode(const std::string& value, size_t capacity = 1024, bool* ok = nullptr) {
  std::vector<char> out(capacity + 1, 'X');
  bool fit = decode_mail_string(value.c_str(), out.data(), capacity);
  if (ok) *ok = fit;
  return out.data();
}

bool valid_utf8(const std::string& s) {
  std::string copy = s;
  make_valid_utf8(copy.data(), copy.size());
  return copy == s;
}

class decode_values : public ::testing::TestWithParam<decode_case> {};

TEST_P(decode_values, decode_into_utf8) {
  bool ok = false;
  EXPECT_EQ(decode(GetParam().value, 1024, &ok), GetParam().text);
  EXPECT_TRUE(ok);
}

INSTANTIATE_TEST_SUITE_P(
    attach_decode, decode_values,
    ::testing::Values(
        decode_case{"=?koi8-r?B?8NLJ18XULmV4ZQ==?=", "Привет.exe"},
        decode_case{"=?KOI8-R?b?8NLJ18XULmV4ZQ==?=", "Привет.exe"},
        decode_case{"=?windows-1251?B?z/Do4uXy?=", "Привет"},
        decode_case{"=?iso-8859-5?B?v+DY0tXi?=", "Привет"},
        decode_case{"=?koi8-u?B?pKY=?=", "єі"},
        decode_case{"=?utf-8*ru?B?5pel5pys6KqeLmRvYw==?=", "日本語.doc"},
        decode_case{"=?gb2312?B?1tDOxA==?=", "中文"},
        decode_case{"=?euc-kr?B?x9GxuQ==?=", "한국"},
        decode_case{"=?big5?B?pKSk5Q==?=", "中文"},
        decode_case{"=?shift_jis?B?k/qWew==?=", "日本"},
        decode_case{"=?euc-jp?B?xvzL3A==?=", "日本"},
        decode_case{"=?iso-2022-jp?B?GyRCRnxLXBsoQmFcYg==?=", "日本a＼b"},
        // Adjacent words lose the blanks between them; plain text keeps its own.
        decode_case{"=?utf-8?B?5pel?= =?utf-8?B?5pys?=", "日本"},
        decode_case{"  Mr =?utf-8?B?5pel?= x", "Mr 日 x"},
        // Q words: "=XX" is a byte, "_" a blank; a text may start with "=".
        decode_case{"=?utf-8?Q?report=2Eexe?=", "report.exe"},
        decode_case{"=?iso-8859-1?q?=E9t=E9_x?=", "été x"},
        decode_case{"=?us-ascii?Q?=3Fa?=", "?a"},
        decode_case{"=?utf-8?Q?50=25=zz?=", "50%=zz"},
        // Base64 skips "=" and ends at the first foreign character.
        decode_case{"=?utf-8?B?YW=Jj*ZGVm?=", "abc"},
        // Unknown encodings, empty results and oversized charsets are dropped.
        decode_case{"a =?utf-8?X?YWJj?= b", "a  b"},
        decode_case{"a=?utf-8?B?" "?=b", "ab"},
        // Unknown charsets keep their bytes, made valid UTF-8.
        decode_case{"=?x-unknown?B?YWJj/w==?=", "abc?"},
        decode_case{"plain \xFF name.exe", "plain ? name.exe"},
        decode_case{"no word =? here", "no word =? here"},
        decode_case{"", ""}));

TEST(attach_decode, oversized_charset_is_dropped) {
  std::string value = "=?" + std::string(99, 'c') + "?B?YWJj?=";
  EXPECT_EQ(decode(value), "abc");
  EXPECT_EQ(decode("=?" + std::string(100, 'c') + "?B?YWJj?="), "");
}

TEST(attach_decode, capacity_edges_keep_what_was_written) {
  struct {
    const char* value;
    size_t capacity;
    bool ok;
    const char* text;
  } cases[] = {
      {"abc", 4, true, "abc"},
      {"abc", 3, false, ""},
      {"ab=?utf-8?B?5pel?=", 8, true, "ab日"},  // "ab"+1, 3+1, then the empty rest+1
      {"ab=?utf-8?B?5pel?=", 7, false, "ab日"},
      {"ab=?utf-8?B?5pel?=", 6, false, "ab"},
      {"ab=?utf-8?B?5pel?=", 2, false, ""},
      {"=?utf-8?B?5pel?=cd", 7, true, "日cd"},
      {"=?utf-8?B?5pel?=cd", 6, false, "日"},
  };
  for (const auto& c : cases) {
    bool ok = !c.ok;
    EXPECT_EQ(decode(c.value, c.capacity, &ok), c.text) << c.value << " " << c.capacity;
    EXPECT_EQ(ok, c.ok) << c.value << " " << c.capacity;
  }
}

TEST(attach_decode, word_result_must_fit_its_capacity) {
  char out[4];
  EXPECT_TRUE(decode_encoded_word("utf-8?B?YWJj", 12, out, 4));
  EXPECT_STREQ(out, "abc");
  EXPECT_FALSE(decode_encoded_word("utf-8?B?YWJj", 12, out, 3));
  EXPECT_FALSE(decode_encoded_word("utf-8?B", 7, out, 4));
}

std::u16string jp(const std::string& bytes, int capacity = 64) {
  std::vector<WCHAR> out(static_cast<size_t>(capacity) + 1, 0);
  int n = iso2022jp_to_unicode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                               out.data(), capacity);
  return std::u16string(reinterpret_cast<const char16_t*>(out.data()), static_cast<size_t>(n));
}

TEST(attach_iso2022jp, modes_escapes_and_fix_ups) {
  struct {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"\x1B$BF|K\\\x1B(Ba\\", u"日本a＼"},
      {"\x1B(I\x31\x32", u"ｱｲ"},
      {"\x1B$)C\x0EGQ\x0Fx", u"한x"},
      {"\x1B$)A\x0EVPND", u"中文"},
      {"\x1B(Jab\x0E\x31", u"abｱ"},  // SO after ESC ( J is half-width katakana
      {"\xC2\xA5\xE2\x80\x94~", u"＼―~"},  // U+00A5 ends as U+FF3C
      {"ab\x1Bxcd", u"ab"},  // an unknown escape ends the text
      {"ab\x1B$", u"ab"},
      {"\x1B$BF|K", u"日"},  // an odd byte is no character
  };
  for (const auto& c : cases) EXPECT_EQ(jp(c.bytes), c.text) << c.bytes;
}

TEST(attach_iso2022jp, capacity_is_checked_per_run) {
  EXPECT_EQ(jp("abc", 3), u"abc");
  SetLastError(0);
  EXPECT_EQ(jp("abc", 2), u"");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

// One batch of random and mutated values: the values whose text overran the
// destination or is not valid UTF-8 are counted.
int decode_batch(std::mt19937& random, int first_round, int rounds) {
  const char* seeds[] = {"=?koi8-r?B?8NLJ18XULmV4ZQ==?=", "=?iso-2022-jp?B?GyRCRnxLXBsoQmFcYg==?=",
                         "=?utf-8?Q?report=2Eexe?= =?big5?B?pKSk5Q==?=", "a=?x?q?=FF=?=b"};
  const std::string alphabet = "=?BbQq_+/\x1B$()\x0E\x0F abcAZ09\xFF\x80";
  int wrong = 0;
  for (int round = first_round; round < first_round + rounds; ++round) {
    std::string value = seeds[round % 4];
    int edits = static_cast<int>(random() % 8);
    for (int e = 0; e < edits && !value.empty(); ++e) {
      size_t at = random() % value.size();
      char c = round % 3 == 0 ? static_cast<char>(random() % 255 + 1) : alphabet[random() % alphabet.size()];
      if (random() % 2) value[at] = c; else value.insert(value.begin() + static_cast<long>(at), c);
    }
    if (round % 500 == 0) value += std::string(1 << 16, 'x') + value;
    size_t capacity = random() % 64 + 1;
    std::vector<char> out(capacity + 16, 'Z');
    decode_mail_string(value.c_str(), out.data(), capacity);
    std::string text(out.data());
    if (text.size() >= capacity || out[capacity] != 'Z' || !valid_utf8(text)) ++wrong;
  }
  return wrong;
}

// Random and mutated values never overrun the destination, always leave
// valid UTF-8 behind, and give back all the memory they took.
TEST(attach_decode, random_values_stay_within_capacity) {
  // The trace file's lines stay out of the heap measured.
  trace_log::set_flags(0);
  std::mt19937 random(62);
  // Every charset the table names, once: the thread keeps their converters
  // open, so the first conversion in each stays in the heap.
  std::vector<std::string> charsets = {"koi8-r", "koi8-u", "ibm866", "utf-8", "us-ascii", "gb2312", "euc-kr",
                                       "big5", "shift_jis", "euc-jp"};
  for (int n = 1; n <= 16; ++n) charsets.push_back("iso-8859-" + std::to_string(n));
  for (int n = 1250; n <= 1258; ++n) charsets.push_back("windows-" + std::to_string(n));
  char warm[64];
  for (const std::string& name : charsets) decode_mail_string(("=?" + name + "?B?QUJD?=").c_str(), warm, sizeof warm);
  EXPECT_EQ(decode_batch(random, 0, 500), 0);
  ASSERT_GT(live_allocations(), 0);  // the count is kept: the test framework holds objects
  for (int batch = 1; batch < 6; ++batch) {
    const long before = live_allocations();
    EXPECT_EQ(decode_batch(random, batch * 500, 500), 0) << batch;
    EXPECT_EQ(live_allocations(), before) << batch;
  }
  trace_log::set_flags(trace_log::default_flags);
}

}  // namespace
