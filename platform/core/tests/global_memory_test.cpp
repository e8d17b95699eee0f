/*
 * Exercises the global memory calls on moveable, fixed and empty blocks. Each test carries one
 * block through allocation, locking, resizing and freeing, so a check often depends on the lock
 * count, size or contents left by the steps before it. The tests share no state with each other.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <windows.h>

namespace {

TEST(GlobalMemory, MoveableBlocksTrackSizeAndLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 10);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 10u);
  auto* p = static_cast<char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h);  // a handle, not the address
  EXPECT_EQ(*static_cast<void**>(h), p);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(p[i], 0);  // GMEM_ZEROINIT
  // Nine letters and the terminator fill the ten bytes exactly, so the string compare after the
  // growth shows that the whole old content was kept.
  std::memcpy(p, "clipboard", 10);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_TRUE(GlobalUnlock(h));  // still locked once
  // The unlock that drops the count to zero also returns FALSE; only the last error tells it from
  // unlocking a block with no locks. The preset 1234 proves that the call itself stores NO_ERROR.
  SetLastError(1234);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), DWORD(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_LOCKED));

  ASSERT_EQ(GlobalReAlloc(h, 4000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);  // the handle stays
  EXPECT_EQ(GlobalSize(h), 4000u);
  p = static_cast<char*>(GlobalLock(h));
  EXPECT_STREQ(p, "clipboard");
  EXPECT_EQ(p[3999], 0);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalFree(h), h);  // not a block any more
}

TEST(GlobalMemory, FixedBlocksAreTheirAddress) {
  HGLOBAL h = GlobalAlloc(GPTR, 16);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalLock(h), h);
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_EQ(GlobalSize(h), 16u);
  EXPECT_EQ(GlobalReAlloc(h, 8, 0), h);  // shrinks in place
  EXPECT_EQ(GlobalSize(h), 8u);
  // A refused resize leaves the old block valid, so h can be passed on to the next call.
  EXPECT_EQ(GlobalReAlloc(h, 1 << 20, 0), nullptr);  // may not move
  HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), size_t(1) << 20);
  EXPECT_EQ(GlobalFree(moved), nullptr);
}

TEST(GlobalMemory, EmptyMoveableBlock) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_EQ(GlobalLock(h), nullptr);
  ASSERT_EQ(GlobalReAlloc(h, 3, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_NE(GlobalLock(h), nullptr);
  GlobalUnlock(h);
  GlobalFree(h);
}

}  // namespace
