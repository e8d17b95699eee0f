// LoadStringA/W: blocks of 16, truncation and return values.
#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "compiled_area.h"

namespace {

const char kLong[] =
    "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"
    "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz"
    "0123456789abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxyz";

struct Truncation {
  UINT id;
  int buffer;
  int result;
  std::string text;
};

class LoadStringTruncation : public ::testing::TestWithParam<Truncation> {};

}  // namespace

// The program's own strings: 7 "Program string", 8 a 288-character text,
// 10 three a-umlauts (two bytes each in UTF-8), 9 empty in the same block.
TEST_P(LoadStringTruncation, CopiesWhatFitsAndCountsIt) {
  const Truncation& c = GetParam();
  std::string buffer(static_cast<size_t>(c.buffer) + 8, '#');
  EXPECT_EQ(LoadStringA(nullptr, c.id, buffer.data(), c.buffer), c.result);
  EXPECT_EQ(std::string(buffer.c_str()), c.text);
  EXPECT_EQ(buffer[static_cast<size_t>(c.buffer)], '#') << "wrote past the buffer";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadStringTruncation,
    ::testing::Values(Truncation{7, 256, 14, "Program string"}, Truncation{7, 15, 14, "Program string"},
                      Truncation{7, 14, 13, "Program strin"}, Truncation{7, 1, 0, ""},
                      Truncation{8, 256, 255, std::string(kLong, 255)},
                      Truncation{8, 512, 288, kLong},
                      Truncation{9, 16, 0, ""},             // empty string of an existing block
                      Truncation{10, 7, 6, "\xC3\xA4\xC3\xA4\xC3\xA4"},
                      Truncation{10, 6, 4, "\xC3\xA4\xC3\xA4"},  // never half a character
                      Truncation{10, 2, 0, ""}),
    [](const auto& info) {
      return "String" + std::to_string(info.param.id) + "Buffer" + std::to_string(info.param.buffer);
    });

TEST(Strings, MissingBlockAndBadArguments) {
  char buf[8] = "xx";
  SetLastError(0);
  EXPECT_EQ(LoadStringA(nullptr, 5000, buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadStringA(nullptr, 7, buf, 0), 0);
  EXPECT_EQ(LoadStringA(nullptr, 7, nullptr, 8), 0);
}

TEST(Strings, WideFormsAndTheReadOnlyPointer) {
  WCHAR buf[8];
  EXPECT_EQ(LoadStringW(nullptr, 7, buf, 8), 7);
  EXPECT_EQ(std::u16string(buf), u"Program");
  const WCHAR* direct = nullptr;
  EXPECT_EQ(LoadStringW(nullptr, 7, reinterpret_cast<LPWSTR>(&direct), 0), 14);
  ASSERT_NE(direct, nullptr);
  EXPECT_EQ(std::u16string(direct, 14), u"Program string");
  EXPECT_EQ(LoadStringW(nullptr, 10, buf, 8), 3);
  EXPECT_EQ(std::u16string(buf), u"\u00e4\u00e4\u00e4");
}

TEST(Strings, BlockBoundaries) {
  rsrc_test::CompiledArea a("STRINGTABLE BEGIN 15 \"end of block 1\" 16 \"start of block 2\" 65535 \"last\" END");
  char buf[64];
  EXPECT_EQ(LoadStringA(a.module(), 15, buf, sizeof buf), 14);
  EXPECT_STREQ(buf, "end of block 1");
  EXPECT_EQ(LoadStringA(a.module(), 16, buf, sizeof buf), 16);
  EXPECT_STREQ(buf, "start of block 2");
  EXPECT_EQ(LoadStringA(a.module(), 65535, buf, sizeof buf), 4);
  EXPECT_EQ(LoadStringA(a.module(), 14, buf, sizeof buf), 0);
}
