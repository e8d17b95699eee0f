// The operating system's name, edition and build as one text.
#include "update/corporate/system_text.h"

#include <cstdio>
#include <cstring>

namespace {

// The platform's published product types and suite bits.
constexpr BYTE kDomainController = 2;
constexpr BYTE kServer = 3;
constexpr WORD kSuiteEnterprise = 0x0002;
constexpr WORD kSuiteDatacenter = 0x0080;
constexpr WORD kSuitePersonal = 0x0200;
constexpr WORD kSuiteBlade = 0x0400;

constexpr size_t kLimit = 139;

bool registry_key_exists(const char* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

std::string product_type() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0,
                    KEY_READ, &key) != ERROR_SUCCESS)
    return {};
  char value[80] = {};
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  LSTATUS status =
      RegQueryValueExA(key, "ProductType", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_SZ ? std::string(value) : std::string();
}

std::string edition(const OSVERSIONINFOEXA& v) {
  if (v.wProductType == VER_NT_WORKSTATION) {
    if (v.dwMajorVersion == 4) return "Workstation 4.0 ";
    return (v.wSuiteMask & kSuitePersonal) ? "Home Edition " : "Professional ";
  }
  if (v.wProductType != kServer && v.wProductType != kDomainController) return {};
  if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2) {
    if (v.wSuiteMask & kSuiteDatacenter) return "Datacenter Edition ";
    if (v.wSuiteMask & kSuiteEnterprise) return "Enterprise Edition ";
    if (v.wSuiteMask & kSuiteBlade) return "Web Edition ";
    return "Standard Edition ";
  }
  if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0) {
    if (v.wSuiteMask & kSuiteDatacenter) return "Datacenter Server ";
    if (v.wSuiteMask & kSuiteEnterprise) return "Advanced Server ";
    return "Server ";
  }
  return (v.wSuiteMask & kSuiteEnterprise) ? "Server 4.0, Enterprise Edition " : "Server 4.0 ";
}

std::string nt_text(const OSVERSIONINFOEXA& v, bool extended) {
  std::string text;
  if (v.dwMajorVersion == 5 && v.dwMinorVersion == 2)
    text = "Microsoft Windows Server 2003 family, ";
  else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 1)
    text = "Microsoft Windows XP ";
  else if (v.dwMajorVersion == 5 && v.dwMinorVersion == 0)
    text = "Microsoft Windows 2000 ";
  else if (v.dwMajorVersion <= 4)
    text = "Microsoft Windows NT ";
  char line[200];
  if (extended) {
    text += edition(v);
  } else {
    const std::string type = product_type();
    if (type == "WINNT")
      text += "Workstation ";
    else if (type == "LANMANNT")
      text += "Server ";
    else if (type == "SERVERNT")
      text += "Advanced Server ";
    std::snprintf(line, sizeof line, "%u.%u ", static_cast<unsigned>(v.dwMajorVersion),
                  static_cast<unsigned>(v.dwMinorVersion));
    text += line;
  }
  char service[sizeof v.szCSDVersion + 1] = {};
  std::memcpy(service, v.szCSDVersion, sizeof v.szCSDVersion);
  const unsigned build = static_cast<unsigned>(v.dwBuildNumber & 0xFFFF);
  if (v.dwMajorVersion == 4 && std::strcmp(service, "Service Pack 6") == 0 &&
      registry_key_exists("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009"))
    std::snprintf(line, sizeof line, "Service Pack 6a (Build %u) ", build);
  else
    std::snprintf(line, sizeof line, "%s (Build %u) ", service, build);
  return text + line;
}

}  // namespace

std::string system_text(const OSVERSIONINFOEXA& v, bool extended) {
  std::string text;
  const char service_second = v.szCSDVersion[0] ? v.szCSDVersion[1] : '\0';
  switch (v.dwPlatformId) {
    case VER_PLATFORM_WIN32s: text = "Microsoft Win32s"; break;
    case VER_PLATFORM_WIN32_WINDOWS:
      if (v.dwMajorVersion == 4 && v.dwMinorVersion == 0) {
        text = "Microsoft Windows 95 ";
        if (service_second == 'B' || service_second == 'C') text += "OSR2 ";
      } else if (v.dwMajorVersion == 4 && v.dwMinorVersion == 10) {
        text = "Microsoft Windows 98 ";
        if (service_second == 'A') text += "SE ";
      } else if (v.dwMajorVersion == 4 && v.dwMinorVersion == 90) {
        text = "Microsoft Windows Millennium Edition ";
      }
      break;
    case VER_PLATFORM_WIN32_NT: text = nt_text(v, extended); break;
    default: break;
  }
  if (text.size() > kLimit) text.resize(kLimit);
  return text;
}

std::string system_text() {
  OSVERSIONINFOEXA version = {};
  version.dwOSVersionInfoSize = sizeof version;
  bool extended = GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version)) != FALSE;
  if (!extended) {
    version = {};
    version.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&version))) return {};
  }
  return system_text(version, extended);
}
