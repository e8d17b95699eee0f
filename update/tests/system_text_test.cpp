// The operating-system text the corporate server is told: a table of
// version records, and the registry's product type without the extended one.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <windows.h>

#include "update/corporate/system_text.h"

namespace {

OSVERSIONINFOEXA record(DWORD platform, DWORD major, DWORD minor, DWORD build, const char* service,
                        BYTE product = 0, WORD suite = 0) {
  OSVERSIONINFOEXA v = {};
  v.dwOSVersionInfoSize = sizeof v;
  v.dwPlatformId = platform;
  v.dwMajorVersion = major;
  v.dwMinorVersion = minor;
  v.dwBuildNumber = build;
  std::strncpy(v.szCSDVersion, service, sizeof v.szCSDVersion - 1);
  v.wProductType = product;
  v.wSuiteMask = suite;
  return v;
}

void set_key(const char* path, const char* name, const char* value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  if (name)
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), strlen(value) + 1);
  RegCloseKey(key);
}

TEST(SystemText, EachSystemAndEdition) {
  const DWORD nt = VER_PLATFORM_WIN32_NT, nine = VER_PLATFORM_WIN32_WINDOWS;
  const struct {
    OSVERSIONINFOEXA v;
    const char* text;
  } cases[] = {
      {record(VER_PLATFORM_WIN32s, 3, 10, 0, ""), "Microsoft Win32s"},
      {record(nine, 4, 0, 950, " C"), "Microsoft Windows 95 OSR2 "},
      {record(nine, 4, 0, 950, " A"), "Microsoft Windows 95 "},
      {record(nine, 4, 10, 2222, " A"), "Microsoft Windows 98 SE "},
      {record(nine, 4, 90, 3000, ""), "Microsoft Windows Millennium Edition "},
      {record(nt, 5, 1, 2600, "Service Pack 2", VER_NT_WORKSTATION, 0x0200),
       "Microsoft Windows XP Home Edition Service Pack 2 (Build 2600) "},
      {record(nt, 5, 1, 2600, "", VER_NT_WORKSTATION),
       "Microsoft Windows XP Professional  (Build 2600) "},
      {record(nt, 4, 0, 1381, "Service Pack 5", VER_NT_WORKSTATION),
       "Microsoft Windows NT Workstation 4.0 Service Pack 5 (Build 1381) "},
      {record(nt, 5, 2, 3790, "", 3, 0x0080),
       "Microsoft Windows Server 2003 family, Datacenter Edition  (Build 3790) "},
      {record(nt, 5, 2, 3790, "", 3, 0x0400),
       "Microsoft Windows Server 2003 family, Web Edition  (Build 3790) "},
      {record(nt, 5, 2, 3790, "", 2),
       "Microsoft Windows Server 2003 family, Standard Edition  (Build 3790) "},
      {record(nt, 5, 0, 2195, "Service Pack 4", 3, 0x0002),
       "Microsoft Windows 2000 Advanced Server Service Pack 4 (Build 2195) "},
      {record(nt, 4, 0, 1381, "", 3, 0x0002),
       "Microsoft Windows NT Server 4.0, Enterprise Edition  (Build 1381) "},
  };
  for (const auto& c : cases) EXPECT_EQ(system_text(c.v, true), c.text) << c.text;
  // What the layer reports of itself.
  EXPECT_EQ(system_text(), "Microsoft Windows XP Professional Service Pack 2 (Build 2600) ");
}

TEST(SystemText, BasicRecordAndTheRegistry) {
  OSVERSIONINFOEXA v = record(VER_PLATFORM_WIN32_NT, 4, 0, 1381, "Service Pack 6");
  EXPECT_EQ(system_text(v, false), "Microsoft Windows NT 4.0 Service Pack 6 (Build 1381) ");
  set_key("SYSTEM\\CurrentControlSet\\Control\\ProductOptions", "ProductType", "LANMANNT");
  set_key("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009", nullptr, nullptr);
  EXPECT_EQ(system_text(v, false), "Microsoft Windows NT Server 4.0 Service Pack 6a (Build 1381) ");
  // Never longer than the payload's field holds.
  std::memset(v.szCSDVersion, 'x', sizeof v.szCSDVersion - 1);
  EXPECT_EQ(system_text(v, false).size(), 139u);
}

}  // namespace
