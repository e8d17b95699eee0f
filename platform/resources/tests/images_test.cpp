// Icons, cursors and bitmaps of a module: the group entry chosen for a size
// and a screen depth, and the objects made from them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

#include <windows.h>
#include <hb_testing.h>

#include "hb_test.h"
#include "tests/module/module_ids.h"

namespace {

// The test module; its multi.ico holds, as RT_ICON 1 to 5: 16x16 at 4 bits,
// 16x16 at 32, 32x32 at 8, 32x32 at 32, 48x48 at 32.
class ModuleImages : public ::testing::Test {
 protected:
  void SetUp() override {
    handle_ = ::dlopen((hbtest::test_dir() + "/rsrc_test.dll").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle_, nullptr);
    Dl_info info{};
    ::dladdr(::dlsym(handle_, "rsrc_test_marker"), &info);
    module_ = static_cast<HMODULE>(info.dli_fbase);
  }
  void TearDown() override {
    HbGdiSetScreenProfile(32, 96);
    if (handle_) ::dlclose(handle_);
  }
  PBYTE group(WORD type, WORD id) {
    HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
    return static_cast<PBYTE>(LockResource(LoadResource(module_, r)));
  }

  void* handle_ = nullptr;
  HMODULE module_ = nullptr;
};

struct Choice {
  int cx, cy, screen_bits;
  UINT flags;
  int id;
};

}  // namespace

TEST_F(ModuleImages, IconEntryForSizeAndDepth) {
  const Choice cases[] = {
      {16, 16, 32, 0, 2},  {16, 16, 8, 0, 1},   {32, 32, 32, 0, 4}, {32, 32, 8, 0, 3},
      {32, 32, 16, 0, 3},  {48, 48, 32, 0, 5},  {40, 40, 32, 0, 4},  // equally near: the first deepest
      {0, 0, 32, 0, 4},                                              // the system's icon size
      {16, 16, 32, LR_MONOCHROME, 1},                                // too deep for all: the shallowest
      {100, 100, 32, 0, 5},
  };
  PBYTE icons = group(14, IDI_MULTI);
  ASSERT_NE(icons, nullptr);
  for (const Choice& c : cases) {
    HbGdiSetScreenProfile(c.screen_bits, 96);
    EXPECT_EQ(LookupIconIdFromDirectoryEx(icons, TRUE, c.cx, c.cy, c.flags), c.id)
        << c.cx << "x" << c.cy << " at " << c.screen_bits << " bits";
  }
  EXPECT_EQ(LookupIconIdFromDirectoryEx(icons, FALSE, 16, 16, 0), 0);  // not a cursor group
  EXPECT_EQ(LookupIconIdFromDirectoryEx(group(12, IDC_POINTER), FALSE, 32, 32, 0), 1);
}

TEST_F(ModuleImages, IconsAndCursorsLoad) {
  HICON small = static_cast<HICON>(LoadImageA(module_, MAKEINTRESOURCEA(IDI_MULTI), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(small, nullptr);
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(small, &ii));
  BITMAP bm{};
  ASSERT_TRUE(GetObjectA(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 16);
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  if (ii.hbmMask) DeleteObject(ii.hbmMask);
  EXPECT_NE(LoadImageA(module_, MAKEINTRESOURCEA(IDI_MULTI), IMAGE_ICON, 16, 16, 0), small);
  EXPECT_TRUE(DestroyIcon(small));

  // LoadIconA shares one object per resource.
  HICON shared = LoadIconA(module_, MAKEINTRESOURCEA(IDI_MULTI));
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCEA(IDI_MULTI)), shared);

  HANDLE cursor = LoadImageA(module_, MAKEINTRESOURCEA(IDC_POINTER), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE);
  ASSERT_NE(cursor, nullptr);
  ASSERT_TRUE(GetIconInfo(static_cast<HICON>(cursor), &ii));
  EXPECT_FALSE(ii.fIcon);
  EXPECT_EQ(ii.xHotspot, 5u);
  EXPECT_EQ(ii.yHotspot, 7u);

  SetLastError(0);
  EXPECT_EQ(LoadIconA(module_, MAKEINTRESOURCEA(12345)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST(FileImages, ABitmapFileIsReadAndOtherFilesAreRefused) {
  // 4 x 2 at 24 bits: rows of 12 bytes.
  std::string bmp = "BM";
  const uint32_t file_and_info[] = {14 + 40 + 24, 0, 14 + 40, 40, 4, 2};
  bmp.append(reinterpret_cast<const char*>(file_and_info), sizeof file_and_info);
  const uint16_t planes_bits[] = {1, 24};
  bmp.append(reinterpret_cast<const char*>(planes_bits), sizeof planes_bits);
  bmp.append(24, '\0');
  for (int i = 0; i < 24; ++i) bmp.push_back(static_cast<char>(i));
  const std::string folder = hbtest::make_temp_dir("bmp");
  hbtest::write_file(folder + "/small.bmp", bmp);
  HBITMAP loaded = static_cast<HBITMAP>(
      LoadImageA(nullptr, (folder + "/small.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(loaded, nullptr);
  BITMAP bm{};
  ASSERT_TRUE(GetObjectA(loaded, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 2);
  DeleteObject(loaded);
  hbtest::write_file(folder + "/short.bmp", bmp.substr(0, 60));
  hbtest::write_file(folder + "/text.bmp", "not a picture at all, but long enough for a header");
  for (const char* name : {"/missing.bmp", "/short.bmp", "/text.bmp"})
    EXPECT_EQ(LoadImageA(nullptr, (folder + name).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr)
        << name;
  EXPECT_EQ(LoadImageA(nullptr, (folder + "/small.bmp").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(ModuleImages, Bitmaps) {
  HBITMAP bmp = LoadBitmapA(module_, MAKEINTRESOURCEA(IDB_SMALL));
  ASSERT_NE(bmp, nullptr);
  BITMAP bm{};
  ASSERT_TRUE(GetObjectA(bmp, sizeof bm, &bm));
  EXPECT_EQ(bm.bmWidth, 4);
  EXPECT_EQ(bm.bmHeight, 2);
  DeleteObject(bmp);

  // As a DIB section the bits are the file's own (rows of 12 bytes 0, 1, 2, ...).
  HBITMAP dib = static_cast<HBITMAP>(
      LoadImageA(module_, MAKEINTRESOURCEA(IDB_SMALL), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(dib, nullptr);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(dib, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biBitCount, 24);
  auto* bits = static_cast<const uint8_t*>(ds.dsBm.bmBits);
  ASSERT_NE(bits, nullptr);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(bits[i], i);
  DeleteObject(dib);
  EXPECT_EQ(LoadBitmapA(module_, MAKEINTRESOURCEA(IDB_SMALL + 1)), nullptr);
}
