// What the base library's loader does to a module: rewrite the area in place
// and address an overflow block near the module from its data entries.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstring>

#include <windows.h>
#include <hb_platform_ext.h>

#include "hb_test.h"

namespace {

HMODULE load_test_module(void** handle) {
  *handle = ::dlopen((hbtest::test_dir() + "/rsrc_test.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!*handle) return nullptr;
  Dl_info info{};
  ::dladdr(::dlsym(*handle, "rsrc_test_marker"), &info);
  return static_cast<HMODULE>(info.dli_fbase);
}

}  // namespace

TEST(NearModule, BlocksLieWithinFourGiBAboveTheBase) {
  void* handle;
  HMODULE m = load_test_module(&handle);
  ASSERT_NE(m, nullptr);
  auto base = reinterpret_cast<uintptr_t>(m);
  void* blocks[3];
  for (void*& b : blocks) {
    b = HbAllocNearModule(m, 100000);
    ASSERT_NE(b, nullptr);
    auto at = reinterpret_cast<uintptr_t>(b);
    EXPECT_GT(at, base);
    EXPECT_LT(at + 100000 - base, uintptr_t{1} << 32);
    std::memset(b, 0xAB, 100000);  // writable
  }
  for (void* b : blocks) EXPECT_TRUE(HbFreeNearModule(b));
  EXPECT_FALSE(HbFreeNearModule(blocks[0]));
  // The program's base works as well (a NULL instance).
  void* p = HbAllocNearModule(nullptr, 1);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(HbFreeNearModule(p));
  ::dlclose(handle);
}

TEST(NearModule, FailsCleanlyWhenNoneFits) {
  SetLastError(0);
  EXPECT_EQ(HbAllocNearModule(nullptr, SIZE_T{5} << 30), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(HbAllocNearModule(nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// A rewritten directory: one resource in the area, one in the overflow block.
TEST(Rewrite, InPlaceWithAnOverflowBlock) {
  void* handle;
  HMODULE m = load_test_module(&handle);
  ASSERT_NE(m, nullptr);
  auto* base = reinterpret_cast<uint8_t*>(m);
  DWORD rva = 0, size = 0;
  ASSERT_TRUE(HbGetResourceDirectoryEntry(m, &rva, &size));
  uint8_t* area = base + rva;
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(area, (size + 4095) & ~4095u, PAGE_READWRITE, &old));
  EXPECT_EQ(old, static_cast<DWORD>(PAGE_READWRITE));  // the section is writable already
  std::memset(area, 0, size);

  // root (16 + 8) | type dir (16 + 2 * 8) | 2 language dirs (24 each) | 2 data entries | data
  auto dir = [&](size_t at, WORD ids) {
    reinterpret_cast<IMAGE_RESOURCE_DIRECTORY*>(area + at)->NumberOfIdEntries = ids;
  };
  auto entry = [&](size_t at, DWORD name, DWORD to) {
    auto* e = reinterpret_cast<IMAGE_RESOURCE_DIRECTORY_ENTRY*>(area + at);
    e->Name = name;
    e->OffsetToData = to;
  };
  dir(0, 1);
  entry(16, 10, 0x80000000u | 24);
  dir(24, 2);
  entry(40, 1, 0x80000000u | 56);
  entry(48, 2, 0x80000000u | 80);
  dir(56, 1);
  entry(72, 0x0800, 104);
  dir(80, 1);
  entry(96, 0, 120);
  const char in_area[] = "kept in the area";
  std::memcpy(area + 136, in_area, sizeof in_area);
  auto* block = static_cast<uint8_t*>(HbAllocNearModule(m, 64));
  ASSERT_NE(block, nullptr);
  const char moved[] = "moved to the overflow block";
  std::memcpy(block, moved, sizeof moved);
  auto* e1 = reinterpret_cast<IMAGE_RESOURCE_DATA_ENTRY*>(area + 104);
  e1->OffsetToData = rva + 136;
  e1->Size = sizeof in_area;
  auto* e2 = reinterpret_cast<IMAGE_RESOURCE_DATA_ENTRY*>(area + 120);
  e2->OffsetToData = static_cast<DWORD>(reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(base));
  e2->Size = sizeof moved;

  HRSRC r1 = FindResourceA(m, MAKEINTRESOURCEA(1), RT_RCDATA);
  HRSRC r2 = FindResourceA(m, MAKEINTRESOURCEA(2), RT_RCDATA);
  ASSERT_TRUE(r1 && r2);
  EXPECT_STREQ(static_cast<const char*>(LoadResource(m, r1)), in_area);
  EXPECT_EQ(LoadResource(m, r2), block);
  EXPECT_EQ(SizeofResource(m, r2), sizeof moved);
  EXPECT_EQ(FindResourceA(m, MAKEINTRESOURCEA(200), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_TRUE(HbFreeNearModule(block));
  ::dlclose(handle);
}
