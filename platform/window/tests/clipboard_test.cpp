// The clipboard: text in and out, one opener at a time.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "windows.h"

namespace {

// Checks a round trip of text through the clipboard, and that a clipboard opened by one thread
// shuts out another. The text travels in a movable global block, terminator included, which
// belongs to the clipboard once SetClipboardData succeeds, so the test does not free it.
HGLOBAL text_block(const char* s) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::strlen(s) + 1);
  std::memcpy(GlobalLock(h), s, std::strlen(s) + 1);
  GlobalUnlock(h);
  return h;
}

TEST(Clipboard, TextGoesInAndComesOut) {
  EXPECT_FALSE(EmptyClipboard());  // not open
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  HGLOBAL h = text_block("copied row");
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), h);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  // CF_TEXT is not offered as Unicode as well, so the count below is 1.
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_EQ(CountClipboardFormats(), 1);
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE got = GetClipboardData(CF_TEXT);
  ASSERT_TRUE(got);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(got)), "copied row");
  GlobalUnlock(got);
  EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));
  EXPECT_EQ(EnumClipboardFormats(CF_TEXT), 0u);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
}

TEST(Clipboard, OneOpenerAtATime) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  BOOL other = TRUE;
  // Joined at once, so the attempt falls while this thread holds the clipboard, and other is
  // written before it is read.
  std::thread([&] { other = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(other);
  CloseClipboard();
  std::thread([&] {
    other = OpenClipboard(nullptr);
    CloseClipboard();
  }).join();
  EXPECT_TRUE(other);
  UINT fmt = RegisterClipboardFormatA("Harbelt Rows");
  EXPECT_GE(fmt, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormatA("harbelt rows"), fmt);
}

}  // namespace
