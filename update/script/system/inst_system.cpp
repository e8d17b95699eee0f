// The system object's context, the shell's program start and the code of
// the running Windows version.
#include "update/script/system/inst_system.h"

#include <utility>

// Keeps the context that the system object's methods read, starts programs, and turns the reported
// Windows version into the number scripts compare. An unset install_dir function gives the empty
// text.
inst_system::inst_system(inst_system_context context) : context_(std::move(context)) {}

std::string inst_system::install_dir() const {
  return context_.install_dir ? context_.install_dir() : std::string();
}

bool inst_system::ShellExecute(const std::string& command_line) {
  // WinExec answers 31 or less for an error.
  return WinExec(command_line.c_str(), SW_SHOWNORMAL) > 31;
}

int32_t windows_version_code(DWORD major, DWORD minor, DWORD platform_id) {
  if (major == 3) return 35;
  if (major == 4) {
    // Version 4.0 is shared by NT 4 and Windows 95, so the platform decides between 40 and 95.
    if (minor == 0) return platform_id == VER_PLATFORM_WIN32_NT ? 40 : 95;
    if (minor == 10) return 98;
    if (minor == 90) return 99;
    return 100;
  }
  if (major == 5) {
    if (minor == 0) return 2000;
    // Scripts test for XP as 2003.
    if (minor == 1) return 2003;
    return 2004;
  }
  return 9999;
}

int32_t inst_system::GetWindowsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return 9999;
  return windows_version_code(info.dwMajorVersion, info.dwMinorVersion, info.dwPlatformId);
}
