#include <gtest/gtest.h>

#include <cstring>

#include <cstdlib>
#include <string>

#include <windows.h>

struct BoxCase {
  UINT type;
  int answer;
};
class DefaultButtons : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DefaultButtons, WithoutAHandlerTheDefaultButtonAnswers) {
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", GetParam().type), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P(MessageBoxes, DefaultButtons,
                         ::testing::Values(BoxCase{MB_OK, IDOK}, BoxCase{MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
                                           BoxCase{MB_YESNO | MB_ICONQUESTION, IDYES},
                                           BoxCase{MB_YESNO | MB_DEFBUTTON2, IDNO},
                                           BoxCase{MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                                           BoxCase{MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
                                           BoxCase{MB_RETRYCANCEL | MB_DEFBUTTON4, IDRETRY},
                                           BoxCase{MB_OK | MB_HELP | MB_DEFBUTTON2, IDHELP}));

TEST(MessageBoxes, HandlerAnswersAndEveryBoxIsRecorded) {
  HbMessageBoxClear();
  struct script {
    int calls = 0;
  } s;
  HbSetMessageBoxHandler(
      [](void* ctx, HWND, LPCSTR text, LPCSTR, UINT) {
        ++static_cast<script*>(ctx)->calls;
        return std::string(text) == "Delete?" ? IDNO : IDOK;
      },
      &s);
  EXPECT_EQ(MessageBoxA(nullptr, "Delete?", "Harbelt", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
  HbSetMessageBoxHandler(nullptr, nullptr);
  EXPECT_EQ(s.calls, 2);
  ASSERT_EQ(HbMessageBoxCount(), 2);
  HB_MSGBOX_RECORD r{};
  ASSERT_TRUE(HbMessageBoxGet(0, &r));
  EXPECT_STREQ(r.text, "Delete?");
  EXPECT_STREQ(r.caption, "Harbelt");
  EXPECT_EQ(r.type, static_cast<UINT>(MB_YESNO));
  EXPECT_EQ(r.answer, IDNO);
  ASSERT_TRUE(HbMessageBoxGet(1, &r));
  EXPECT_STREQ(r.text, "");
  EXPECT_STREQ(r.caption, "Error");
  EXPECT_FALSE(HbMessageBoxGet(2, &r));
  HbMessageBoxClear();
  EXPECT_EQ(HbMessageBoxCount(), 0);
}

TEST(DebugOutput, GoesToTheSinkTestsRead) {
  HbDebugOutputClear();
  OutputDebugStringA("one ");
  OutputDebugStringA(nullptr);
  OutputDebugStringA("two\n");
  EXPECT_STREQ(HbDebugOutput(), "one two\n");
  HbDebugOutputClear();
  EXPECT_STREQ(HbDebugOutput(), "");
}

TEST(Environment, VariablesAndExpansion) {
  EXPECT_TRUE(SetEnvironmentVariableA("HB_CORE_TEST", "value"));
  char buf[16];
  EXPECT_EQ(GetEnvironmentVariableA("HB_CORE_TEST", buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "value");
  EXPECT_EQ(GetEnvironmentVariableA("hb_core_test", buf, sizeof buf), 5u);  // names ignore case
  EXPECT_EQ(GetEnvironmentVariableA("HB_CORE_TEST", buf, 3), 6u);
  EXPECT_EQ(ExpandEnvironmentStringsA("a%HB_CORE_TEST%b %NOPE_NOT_SET% 100%", buf, sizeof buf), 28u);
  char big[64];
  EXPECT_EQ(ExpandEnvironmentStringsA("a%HB_CORE_TEST%b %NOPE_NOT_SET% 100%", big, sizeof big), 28u);
  EXPECT_STREQ(big, "avalueb %NOPE_NOT_SET% 100%");
  EXPECT_TRUE(SetEnvironmentVariableA("HB_CORE_TEST", nullptr));
  EXPECT_EQ(GetEnvironmentVariableA("HB_CORE_TEST", buf, sizeof buf), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
  EXPECT_FALSE(SetEnvironmentVariableA("A=B", "x"));
}

TEST(System, VersionNamesAndInformation) {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_EQ(v.dwMinorVersion, 1u);
  EXPECT_EQ(v.dwBuildNumber, 2600u);
  EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
  EXPECT_STREQ(v.szCSDVersion, "Service Pack 2");
  OSVERSIONINFOEXA ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
  EXPECT_EQ(ex.wServicePackMajor, 2);
  v.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&v));
  EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 5);

  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &size));
  EXPECT_EQ(size, std::strlen(name));
  DWORD tiny = 1;
  EXPECT_FALSE(GetComputerNameA(name, &tiny));
  EXPECT_EQ(tiny, size + 1);
  char user[64];
  DWORD usize = sizeof user;
  EXPECT_TRUE(GetUserNameA(user, &usize));
  EXPECT_EQ(usize, std::strlen(user) + 1);

  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  EXPECT_EQ(si.dwAllocationGranularity, 65536u);
  EXPECT_GE(si.dwNumberOfProcessors, 1u);
}

TEST(Memory, HeapsVirtualMemoryAndProtection) {
  HANDLE heap = GetProcessHeap();
  auto* p = static_cast<unsigned char*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 10));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[9], 0);
  EXPECT_EQ(HeapSize(heap, 0, p), 10u);
  p = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 100));
  EXPECT_EQ(HeapSize(heap, 0, p), 100u);
  EXPECT_EQ(p[99], 0);
  EXPECT_TRUE(HeapFree(heap, 0, p));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  HLOCAL l = LocalAlloc(LPTR, 8);
  EXPECT_EQ(LocalFree(l), nullptr);

  auto* v = static_cast<char*>(VirtualAlloc(nullptr, 3 * 4096, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(IsBadReadPtr(v, 1));
  EXPECT_EQ(VirtualAlloc(v + 4096, 4096, MEM_COMMIT, PAGE_READWRITE), v + 4096);
  v[4096] = 1;
  EXPECT_FALSE(IsBadWritePtr(v + 4096, 4096));
  DWORD old = 0;
  EXPECT_TRUE(VirtualProtect(v + 4096, 10, PAGE_READONLY, &old));
  EXPECT_EQ(old, static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_TRUE(IsBadWritePtr(v + 4096, 1));
  EXPECT_FALSE(IsBadReadPtr(v + 4096, 1));
  EXPECT_FALSE(VirtualProtect(v, 10, PAGE_READONLY, nullptr));
  EXPECT_FALSE(VirtualFree(v, 100, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(v, 0, MEM_RELEASE));
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_TRUE(IsBadReadPtr(nullptr, 4));
  EXPECT_FALSE(IsBadReadPtr(nullptr, 0));
}
