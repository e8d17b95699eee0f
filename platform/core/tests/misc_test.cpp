// Debug output, environment, paths, system information, memory, processes and message texts.
#include <gtest/gtest.h>

#include <cstring>

#include <cstdarg>
#include <cstdlib>
#include <string>

#include <windows.h>
#include <hb_testing.h>
#include "hb_test.h"

// Holds a range of small Win32 calls to fixed answers: debugger output, environment, version and
// names, memory, message texts, starting a program and searching folders. Many checks are about
// returned lengths, which include the ending null in some calls and leave it out in others, and
// about the answer to a buffer that is too small. The debugger output, the environment and the
// reported version belong to the whole process, so the tests that change them also reset them for
// tests that run later.
TEST(DebugOutput, GoesToTheSinkTestsRead) {
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  OutputDebugStringA("one ");
  OutputDebugStringA(nullptr);
  OutputDebugStringA("two\n");
  EXPECT_STREQ(HbDebugOutput(), "one two\n");
  HbTestReset(HB_RESET_DEBUG_OUTPUT);
  EXPECT_STREQ(HbDebugOutput(), "");
}

TEST(Environment, VariablesAndExpansion) {
  EXPECT_TRUE(SetEnvironmentVariableA("HB_CORE_TEST", "value"));
  char buf[16];
  EXPECT_EQ(GetEnvironmentVariableA("HB_CORE_TEST", buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "value");
  EXPECT_EQ(GetEnvironmentVariableA("hb_core_test", buf, sizeof buf), 5u);  // names ignore case
  // On success the length leaves out the null, 5 for "value"; when the buffer is too small the
  // result is the room needed with it, 6.
  EXPECT_EQ(GetEnvironmentVariableA("HB_CORE_TEST", buf, 3), 6u);
  // The expanded text has 27 characters, and the null makes 28. The count is the same whether the
  // buffer is too small, as here, or large enough, as below. A name that is not set keeps its
  // percent signs, and so does the lone one at the end.
  EXPECT_EQ(ExpandEnvironmentStringsA("a%HB_CORE_TEST%b %NOPE_NOT_SET% 100%", buf, sizeof buf), 28u);
  char big[64];
  EXPECT_EQ(ExpandEnvironmentStringsA("a%HB_CORE_TEST%b %NOPE_NOT_SET% 100%", big, sizeof big), 28u);
  EXPECT_STREQ(big, "avalueb %NOPE_NOT_SET% 100%");
  // A null value removes the variable, which the next lookup confirms.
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
  // Both structures go through the same parameter, and the size field tells which one the caller
  // has. It must be set before the call; 12, tried below, fits neither.
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&ex)));
  EXPECT_EQ(ex.wServicePackMajor, 2);
  v.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&v));
  EXPECT_EQ(LOBYTE(LOWORD(GetVersion())), 5);

  // Tests make it report another system, and major 0 gives XP back.
  HbSetReportedVersion(4, 10, VER_PLATFORM_WIN32_WINDOWS);
  v.dwOSVersionInfoSize = sizeof v;
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwMajorVersion, 4u);
  EXPECT_EQ(v.dwMinorVersion, 10u);
  EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_WINDOWS));
  HbSetReportedVersion(0, 0, 0);
  ASSERT_TRUE(GetVersionExA(&v));
  EXPECT_EQ(v.dwMajorVersion, 5u);
  EXPECT_EQ(v.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));

  char name[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof name;
  ASSERT_TRUE(GetComputerNameA(name, &size));
  EXPECT_EQ(size, std::strlen(name));
  DWORD tiny = 1;
  EXPECT_FALSE(GetComputerNameA(name, &tiny));
  // The failed call leaves the room needed, with the null, while the successful one above gave the
  // length without it.
  EXPECT_EQ(tiny, size + 1);
  char user[64];
  DWORD usize = sizeof user;
  EXPECT_TRUE(GetUserNameA(user, &usize));
  // Unlike the computer name, the user name's count includes the null even on success.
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
  // The size is the one asked for, not one rounded up by the allocator.
  EXPECT_EQ(HeapSize(heap, 0, p), 10u);
  p = static_cast<unsigned char*>(HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 100));
  EXPECT_EQ(HeapSize(heap, 0, p), 100u);
  // The zeroing flag also covers the bytes that growing the block from 10 to 100 has added.
  EXPECT_EQ(p[99], 0);
  EXPECT_TRUE(HeapFree(heap, 0, p));
  EXPECT_TRUE(HeapFree(heap, 0, nullptr));
  HLOCAL l = LocalAlloc(LPTR, 8);
  EXPECT_EQ(LocalFree(l), nullptr);

  auto* v = static_cast<char*>(VirtualAlloc(nullptr, 3 * 4096, MEM_RESERVE, PAGE_NOACCESS));
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(IsBadReadPtr(v, 1));
  // Commits the middle one of the three reserved pages. Inside a reservation the address needs to
  // lie only on a page, not on the 65536-byte granularity.
  EXPECT_EQ(VirtualAlloc(v + 4096, 4096, MEM_COMMIT, PAGE_READWRITE), v + 4096);
  v[4096] = 1;
  EXPECT_FALSE(IsBadWritePtr(v + 4096, 4096));
  DWORD old = 0;
  // Protection works on whole pages, so asking for 10 bytes changes the page at v + 4096.
  EXPECT_TRUE(VirtualProtect(v + 4096, 10, PAGE_READONLY, &old));
  EXPECT_EQ(old, static_cast<DWORD>(PAGE_READWRITE));
  EXPECT_TRUE(IsBadWritePtr(v + 4096, 1));
  EXPECT_FALSE(IsBadReadPtr(v + 4096, 1));
  EXPECT_FALSE(VirtualProtect(v, 10, PAGE_READONLY, nullptr));
  // MEM_RELEASE demands a size of 0. The refused call leaves the reservation in place for the next
  // line to release.
  EXPECT_FALSE(VirtualFree(v, 100, MEM_RELEASE));
  EXPECT_TRUE(VirtualFree(v, 0, MEM_RELEASE));
  EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_COMMIT, PAGE_READWRITE), nullptr);
  EXPECT_TRUE(IsBadReadPtr(nullptr, 4));
  // A length of 0 touches no byte, so even a null pointer passes.
  EXPECT_FALSE(IsBadReadPtr(nullptr, 0));
}

namespace {

// Turns its variable arguments into the va_list whose address FormatMessageA expects. The
// arguments must match the inserts in text by number and type, as nothing checks them: "%1!d!"
// reads an int, a plain "%2" a string.
DWORD format_with(char* buf, DWORD size, const char* text, ...) {
  va_list args;
  va_start(args, text);
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING, text, 0, 0, buf, size, &args);
  va_end(args);
  return n;
}

}  // namespace

TEST(Messages, SystemTextsAndInserts) {
  LPSTR text = nullptr;
  // With the allocating flag the buffer argument is really the address of a pointer, hence the
  // cast. The call stores its own buffer there, and LocalFree has to release it.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, ERROR_SHARING_VIOLATION, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "The process cannot access the file because it is being used by another process.\r\n");
  EXPECT_EQ(n, std::strlen(text));
  LocalFree(text);
  char buf[128];
  EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_BAD_EXE_FORMAT,
                           0, buf, sizeof buf, nullptr),
            0u);
  // With inserts ignored, "%1" stays in the text as it is, so no arguments are needed.
  EXPECT_STREQ(buf, "%1 is not a valid Win32 application.\r\n");
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEAD, 0, buf, sizeof buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  // Five bytes cannot hold the message, and the call fails with 0 instead of cutting the text
  // short.
  EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 2, 0, buf, 5, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // Inserts are taken by number, so "%2" can come first. "%%" gives one percent sign and "%0" ends
  // the message, which leaves the 18 characters of "files and 42% done".
  EXPECT_EQ(format_with(buf, sizeof buf, "%2 and %1!d!%% done%0 ignored", 42, "files"), 18u);
  EXPECT_STREQ(buf, "files and 42% done");
}

TEST(Processes, WinExecAnswersAboveThirtyOne) {
  std::string line = "\"" + hbtest::test_dir() + "/core_helper\" exit 0";
  // WinExec reports errors as values up to 31, such as the 2 for a file not found on the next
  // line.
  EXPECT_GT(WinExec(line.c_str(), 1), 31u);
  EXPECT_EQ(WinExec("no_such_program_at_all", 1), 2u);
}

TEST(Paths, SearchPathLooksInTheGivenFolders) {
  std::string a = hbtest::make_temp_dir("sp-a"), b = hbtest::make_temp_dir("sp-b");
  hbtest::write_file(b + "/found.dll", "x");
  std::string folders = a + ";" + b;
  char buf[MAX_PATH];
  LPSTR part = nullptr;
  // "found" has no extension, so ".dll" is added to it. Folder a does not have the file, and the
  // search goes on to b.
  DWORD n = SearchPathA(folders.c_str(), "found", ".dll", MAX_PATH, buf, &part);
  EXPECT_EQ(n, (b + "/found.dll").size());
  EXPECT_EQ(std::string(buf), b + "/found.dll");
  EXPECT_STREQ(part, "found.dll");
  // Four characters are too few, so the result is the room needed, which counts the null that n
  // leaves out.
  EXPECT_EQ(SearchPathA(folders.c_str(), "found.dll", nullptr, 4, buf, nullptr), n + 1);
  EXPECT_EQ(SearchPathA(folders.c_str(), "missing.dll", nullptr, MAX_PATH, buf, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // Widens the characters one by one, which is right only for ASCII paths.
  std::u16string wfolders(folders.begin(), folders.end());
  WCHAR wbuf[MAX_PATH];
  LPWSTR wpart = nullptr;
  EXPECT_EQ(SearchPathW(wfolders.c_str(), u"found.dll", nullptr, MAX_PATH, wbuf, &wpart), n);
  EXPECT_EQ(HbWcsCmp(wpart, u"found.dll"), 0);
}
