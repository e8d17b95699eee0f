// Security descriptors as the system builds them for named objects.
#include <gtest/gtest.h>

#include <cstring>

#include <windows.h>
#include "core_test_util.h"

namespace {

// The system's 32-bit code gives the platform's minimum size: nothing
// beyond it is written, and the object made with it is made as ever.
TEST(SecurityDescriptor, ANullAccessListInTheMinimumSize) {
  unsigned char block[SECURITY_DESCRIPTOR_MIN_LENGTH + 8];
  std::memset(block, 0xAB, sizeof block);
  ASSERT_TRUE(InitializeSecurityDescriptor(block, SECURITY_DESCRIPTOR_REVISION));
  ASSERT_TRUE(SetSecurityDescriptorDacl(block, TRUE, nullptr, FALSE));
  for (size_t i = SECURITY_DESCRIPTOR_MIN_LENGTH; i < sizeof block; ++i) EXPECT_EQ(block[i], 0xAB) << i;
  auto* sd = reinterpret_cast<SECURITY_DESCRIPTOR*>(block);
  EXPECT_EQ(sd->Revision, SECURITY_DESCRIPTOR_REVISION);
  EXPECT_EQ(sd->Control, SE_DACL_PRESENT);
  ASSERT_TRUE(SetSecurityDescriptorDacl(block, TRUE, nullptr, TRUE));
  EXPECT_EQ(sd->Control, SE_DACL_PRESENT | SE_DACL_DEFAULTED);
  ASSERT_TRUE(SetSecurityDescriptorDacl(block, FALSE, nullptr, TRUE));
  EXPECT_EQ(sd->Control, 0);

  SECURITY_ATTRIBUTES sa{sizeof sa, block, TRUE};
  std::string name = coretest::unique_name("open-dacl");
  HANDLE m = CreateMutexA(&sa, FALSE, name.c_str());
  ASSERT_NE(m, nullptr);
  HANDLE again = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, name.c_str());
  EXPECT_NE(again, nullptr);
  CloseHandle(again);
  CloseHandle(m);
}

TEST(SecurityDescriptor, OtherRevisionsAreRefused) {
  SECURITY_DESCRIPTOR sd{};
  EXPECT_FALSE(InitializeSecurityDescriptor(&sd, 2));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
  EXPECT_FALSE(SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE)) << "never initialised";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
}

}  // namespace
