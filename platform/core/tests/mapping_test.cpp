// File mappings: page-file and file sections, named sections and views.
#include <gtest/gtest.h>

#include <cstring>

#include <windows.h>
#include "core_test_util.h"

// Makes sections with CreateFileMappingA, maps views of them and checks what the views show, first
// over memory without a file and then over real files. The tests go from a section handle to one
// or more views and then let go of the pieces in varying order, which shows what keeps a section,
// its name or its file alive. Failures are told by a null result and, in several places, by the
// code GetLastError gives, which has to be read before the next call.
TEST(Mappings, PageFileSectionHasExactSizeAndIsZeroed) {
  HANDLE s = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 10000, nullptr);
  ASSERT_NE(s, nullptr);
  auto* p = static_cast<unsigned char*>(MapViewOfFile(s, FILE_MAP_WRITE, 0, 0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  EXPECT_EQ(p[9999], 0);
  auto* q = static_cast<unsigned char*>(MapViewOfFile(s, FILE_MAP_READ, 0, 0, 100));
  p[5] = 42;
  EXPECT_EQ(q[5], 42);  // two views of one section
  // One byte more than the section's 10000 is refused, although the last 4096-byte page would have
  // room up to 12288: the limit is the size asked for, not the size in pages.
  EXPECT_EQ(MapViewOfFile(s, FILE_MAP_READ, 0, 0, 10001), nullptr);
  EXPECT_EQ(MapViewOfFile(s, FILE_MAP_READ, 0, 4096, 10), nullptr);  // not on the granularity
  EXPECT_TRUE(FlushViewOfFile(p + 10, 20));
  EXPECT_TRUE(UnmapViewOfFile(p));
  EXPECT_FALSE(UnmapViewOfFile(p));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
  UnmapViewOfFile(q);
  CloseHandle(s);
  EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(Mappings, NamedSectionLivesWhileAViewIsOpen) {
  std::string name = coretest::unique_name("view");
  HANDLE s = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 64, name.c_str());
  auto* p = static_cast<char*>(MapViewOfFile(s, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  std::strcpy(p, "kept");
  CloseHandle(s);
  HANDLE again = OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str());
  ASSERT_NE(again, nullptr);
  auto* q = static_cast<char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
  EXPECT_STREQ(q, "kept");
  UnmapViewOfFile(q);
  CloseHandle(again);
  // By now q and the second handle are gone, so p is the last thing that holds the section, and
  // the name goes with it.
  UnmapViewOfFile(p);
  EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Mappings, ReadOnlyViewOfAFile) {
  std::string path = hbtest::make_temp_dir("map") + "/f.txt";
  hbtest::write_file(path, "contents of the file");
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  // The file was opened for reading only, so it cannot back a section that writes.
  EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE s = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
  ASSERT_NE(s, nullptr);
  CloseHandle(f);  // the section keeps the file
  EXPECT_EQ(MapViewOfFile(s, FILE_MAP_WRITE, 0, 0, 0), nullptr);
  auto* p = static_cast<const char*>(MapViewOfFile(s, FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::string(p, 8), "contents");
  UnmapViewOfFile(p);
  CloseHandle(s);
}

TEST(Mappings, WritableSectionOnAFileGrowsItAndWritesThrough) {
  std::string path = hbtest::make_temp_dir("mapw") + "/g.bin";
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  EXPECT_EQ(CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);  // empty file
  HANDLE s = CreateFileMappingA(f, nullptr, PAGE_READWRITE, 0, 16, nullptr);
  ASSERT_NE(s, nullptr);
  // Making the section has already grown the empty file to 16 bytes, before a view exists.
  EXPECT_EQ(GetFileSize(f, nullptr), 16u);
  auto* p = static_cast<char*>(MapViewOfFile(s, FILE_MAP_WRITE, 0, 0, 0));
  std::memcpy(p, "mapped", 6);
  UnmapViewOfFile(p);
  CloseHandle(s);
  CloseHandle(f);
  EXPECT_EQ(hbtest::read_file(path).substr(0, 6), "mapped");
}
