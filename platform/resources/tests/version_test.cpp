// Version values read from a built module file, without loading it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <windows.h>

#include "hb_test.h"

namespace {

std::string module_path() { return hbtest::test_dir() + "/rsrc_test.dll"; }

std::vector<uint8_t> version_block(const std::string& path) {
  DWORD handle = 7;
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  EXPECT_EQ(handle, 0u);
  if (!size) return {};
  std::vector<uint8_t> block(size);
  EXPECT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
  return block;
}

}  // namespace

TEST(VersionInfo, FixedPartFromTheModuleFile) {
  std::vector<uint8_t> block = version_block(module_path());
  ASSERT_FALSE(block.empty());
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &len));
  ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed->dwStrucVersion, VS_FFI_STRUCVERSION);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00050006u);
  EXPECT_EQ(fixed->dwProductVersionLS, 0x00000007u);
  EXPECT_EQ(fixed->dwFileFlagsMask, VS_FFI_FILEFLAGSMASK);
  EXPECT_EQ(fixed->dwFileOS, VOS__WINDOWS32);
  EXPECT_EQ(fixed->dwFileType, VFT_DLL);
}

TEST(VersionInfo, StringsAndTranslation) {
  std::vector<uint8_t> block = version_block(module_path());
  ASSERT_FALSE(block.empty());
  WORD* translation = nullptr;
  UINT len = 0;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation), &len));
  ASSERT_EQ(len, 4u);
  EXPECT_EQ(translation[0], 0x0409);
  EXPECT_EQ(translation[1], 1200);

  char* file_version = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion",
                             reinterpret_cast<LPVOID*>(&file_version), &len));
  EXPECT_STREQ(file_version, "1.2.3.4");
  EXPECT_EQ(len, 8u);
  char* product = nullptr;
  ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\ProductName",
                             reinterpret_cast<LPVOID*>(&product), &len));
  EXPECT_STREQ(product, "R\xC3\xA9sum\xC3\xA9 Suite");
  EXPECT_STREQ(file_version, "1.2.3.4") << "an earlier answer stays valid";
  EXPECT_FALSE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\Missing",
                              reinterpret_cast<LPVOID*>(&product), &len));
}

TEST(VersionInfo, FilesWithoutVersion) {
  DWORD handle;
  SetLastError(0);
  EXPECT_EQ(GetFileVersionInfoSizeA((hbtest::test_dir() + "/no-such.dll").c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The platform library carries no resource area.
  EXPECT_EQ(GetFileVersionInfoSizeA((hbtest::out_dir() + "/libplatform.so").c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  std::string text = hbtest::make_temp_dir("v") + "/plain.txt";
  ASSERT_TRUE(hbtest::write_file(text, "not a module"));
  EXPECT_EQ(GetFileVersionInfoSizeA(text.c_str(), &handle), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
}

TEST(VersionInfo, ABufferWithoutTheRoomGivesNoStrings) {
  std::string path = hbtest::test_dir() + "/rsrc_test.dll";
  DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> full(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, full.data()));
  WORD resource_size = static_cast<WORD>(full[0] | (full[1] << 8));
  std::vector<uint8_t> tight(resource_size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, resource_size, tight.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT len = 0;
  EXPECT_TRUE(VerQueryValueA(tight.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &len));
  char* text = nullptr;
  EXPECT_FALSE(VerQueryValueA(tight.data(), "\\StringFileInfo\\040904b0\\FileVersion",
                              reinterpret_cast<LPVOID*>(&text), &len));
}

TEST(VersionInfo, TheFileNamedInAnyCase) {
  std::vector<uint8_t> exact = version_block(module_path());
  ASSERT_FALSE(exact.empty());
  EXPECT_EQ(version_block(hbtest::test_dir() + "/RSRC_Test.DLL"), exact);
}
