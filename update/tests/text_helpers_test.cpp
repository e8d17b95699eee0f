// Sizes as text, folder paths and Base64.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <hb_test.h>

#include <windows.h>

#include "update/core/text_helpers.h"

namespace {

TEST(FormatSize, UnitsAndTheMbLimit) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 bytes"},         {999, "999 bytes"},     {1000, "1.0 Kb"},
      {1536, "1.5 Kb"},       {1023999, "1000.0 Kb"}, {1024000, "1.0 Mb"},
      {5242880, "5.0 Mb"},    {5000000000ull, "4768.4 Mb"},
  };
  for (const auto& c : cases) EXPECT_STREQ(format_size(c.bytes), c.text) << c.bytes;
}

TEST(CreateDirectory, CreatesEveryMissingFolder) {
  const std::string root = hbtest::make_temp_dir("mkdir");
  const std::string deep = root + "/a/b\\c/";
  ASSERT_TRUE(create_directory(deep.c_str()));
  EXPECT_NE(GetFileAttributesA((root + "/a/b/c").c_str()), INVALID_FILE_ATTRIBUTES);
  // Existing folders are entered, not created again.
  EXPECT_TRUE(create_directory((root + "/a/b").c_str()));
  // A file in the way cannot become a folder.
  HANDLE file = CreateFileA((root + "/f").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_FALSE(create_directory((root + "/f/g").c_str()));
}

std::string encode(const std::string& data) {
  std::vector<char> buffer(base64_size(data.size()));
  size_t length = 0;
  EXPECT_EQ(base64_encode(data.data(), data.size(), buffer.data(), buffer.size(), &length), 1);
  EXPECT_EQ(length, std::string(buffer.data()).size());
  return buffer.data();
}

TEST(Base64, Table) {
  const struct {
    std::string data, text;
  } cases[] = {
      {"", "\r\n"},
      {"f", "Zg==\r\n"},
      {"fo", "Zm8=\r\n"},
      {"foo", "Zm9v\r\n"},
      {"user:pass", "dXNlcjpwYXNz\r\n"},
      {std::string("\xff\xfe\x00", 3), "//4A\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.data), c.text) << c.data;
  // 60 bytes give 80 characters: one full line of 76, then 4.
  const std::string long_text = encode(std::string(60, 'a'));
  ASSERT_EQ(long_text.size(), 80u + 4u);
  EXPECT_EQ(long_text.substr(76, 2), "\r\n");
  EXPECT_EQ(long_text.substr(82), "\r\n");
}

TEST(Base64, RefusesAShortBuffer) {
  char buffer[8];
  size_t length = 0;
  EXPECT_EQ(base64_encode("abcdef", 6, buffer, sizeof buffer, &length), 0);
  EXPECT_EQ(base64_size(0), 3u);
  EXPECT_EQ(base64_size(57), 76u + 2u + 3u);
}

}  // namespace
