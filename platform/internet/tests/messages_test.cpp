// The Internet functions' error texts through FormatMessageA, from the
// module's own message table.
#include <gtest/gtest.h>

#include <string>

#include <wininet.h>
#include "hb_test.h"

namespace {

TEST(internet_messages, errors_have_texts_from_the_modules_table) {
  HMODULE wininet = GetModuleHandleA("wininet.dll");
  ASSERT_NE(wininet, nullptr);
  for (DWORD code :
       {12002u, 12007u, 12029u, 12030u, 12031u, 12037u, 12038u, 12045u, 12152u, 12157u, 12169u}) {
    char text[356] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, wininet,
                             code, 0, text, sizeof text, nullptr);
    EXPECT_GT(n, 2u) << code;
    EXPECT_EQ(std::string(text).substr(n - 2), "\r\n") << code;
  }
  char text[64];
  EXPECT_EQ(
      FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE, wininet, 12999, 0, text, sizeof text, nullptr),
      0u);
}

}  // namespace
