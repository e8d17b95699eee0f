// Tokens of the process and the privileges a restart asks for.
#include <gtest/gtest.h>

#include <thread>

#include <windows.h>
#include <hb_testing.h>

namespace {

TEST(Tokens, TheShutdownPrivilegeIsGrantedWithLastErrorZero) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  TOKEN_PRIVILEGES tp{};
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid));
  EXPECT_EQ(tp.Privileges[0].Luid.LowPart, 19u);
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  SetLastError(ERROR_INVALID_FUNCTION);
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_TRUE(CloseHandle(token));
}

TEST(Tokens, WhatIsRefused) {
  LUID luid{};
  EXPECT_FALSE(LookupPrivilegeValueA(nullptr, "SeNoSuchPrivilege", &luid));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_SUCH_PRIVILEGE));
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  EXPECT_FALSE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr)) << "opened without the right";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(token);
  EXPECT_FALSE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Tokens, AUserWithoutTheRightsIsRefusedAsWindowsRefusesIt) {
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  ASSERT_TRUE(LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &tp.Privileges[0].Luid));
  HANDLE token = nullptr;
  // Without the shutdown privilege its enabling succeeds, but not all was assigned.
  ASSERT_TRUE(HbSetPrivilegeHeld(SE_SHUTDOWN_NAME, FALSE));
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ALL_ASSIGNED));
  ASSERT_TRUE(HbSetPrivilegeHeld(SE_SHUTDOWN_NAME, TRUE));
  EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &tp, 0, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), 0u);
  CloseHandle(token);
  EXPECT_FALSE(HbSetPrivilegeHeld("SeNoSuchPrivilege", FALSE));

  // A token its user may only query.
  HbSetOwnTokenAccess(TOKEN_QUERY);
  token = INVALID_HANDLE_VALUE;
  EXPECT_FALSE(
      OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(token, nullptr);
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  CloseHandle(token);
  HbSetOwnTokenAccess(TOKEN_ALL_ACCESS);
  EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
  CloseHandle(token);
}

TEST(Tokens, DuplicatesAndImpersonationAsTheirRightsAllow) {
  const struct {
    DWORD source_access;
    TOKEN_TYPE type;
    DWORD duplicate_access;
    bool duplicated;
    bool impersonates;
  } cases[] = {
      {TOKEN_DUPLICATE | TOKEN_QUERY, TokenPrimary, TOKEN_ALL_ACCESS, true, true},
      {TOKEN_QUERY, TokenPrimary, TOKEN_ALL_ACCESS, false, false},
      {TOKEN_DUPLICATE, TokenPrimary, TOKEN_QUERY, true, false},
      {TOKEN_DUPLICATE, TokenImpersonation, TOKEN_QUERY | TOKEN_IMPERSONATE, true, true},
      {TOKEN_DUPLICATE, TokenImpersonation, TOKEN_QUERY | TOKEN_DUPLICATE, true, false},
  };
  for (const auto& c : cases) {
    HANDLE token = nullptr, copy = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), c.source_access, &token));
    EXPECT_EQ(DuplicateTokenEx(token, c.duplicate_access, nullptr, SecurityIdentification, c.type, &copy) != FALSE,
              c.duplicated);
    EXPECT_TRUE(CloseHandle(token));
    if (!c.duplicated) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
      continue;
    }
    EXPECT_EQ(ImpersonateLoggedOnUser(copy) != FALSE, c.impersonates);
    EXPECT_EQ(HbThreadImpersonates() != FALSE, c.impersonates);
    EXPECT_TRUE(RevertToSelf());
    EXPECT_FALSE(HbThreadImpersonates());
    EXPECT_TRUE(CloseHandle(copy));
  }
}

TEST(Tokens, ImpersonationBelongsToItsThread) {
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &token));
  ASSERT_TRUE(ImpersonateLoggedOnUser(token));
  BOOL other = TRUE;
  std::thread([&] { other = HbThreadImpersonates(); }).join();
  EXPECT_FALSE(other);
  EXPECT_TRUE(HbThreadImpersonates());
  RevertToSelf();
  CloseHandle(token);
  EXPECT_FALSE(ImpersonateLoggedOnUser(token));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  HANDLE copy = nullptr;
  EXPECT_FALSE(DuplicateTokenEx(token, 0, nullptr, SecurityIdentification, TokenPrimary, &copy));
  EXPECT_EQ(copy, nullptr);
}

}  // namespace
