// The shell's special folders inside the root: a profile per user, the
// profile every user shares, the program files and the Windows folders.
#include <shlobj.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "core/last_error.h"
#include "core/root.h"

namespace hb::shell {
namespace {

std::string profiles_dir() { return root_dir() + "/Documents and Settings"; }

std::string user_profile() {
  char name[256];
  DWORD size = sizeof name;
  std::string user = GetUserNameA(name, &size) ? name : "Default User";
  return profiles_dir() + "/" + user;
}

std::string all_users() { return profiles_dir() + "/All Users"; }

// The folder of an identifier; "" for one the machine does not have.
std::string folder_of(int csidl) {
  switch (csidl) {
    case CSIDL_PROGRAMS: return user_profile() + "/Start Menu/Programs";
    case CSIDL_STARTMENU: return user_profile() + "/Start Menu";
    case CSIDL_DESKTOPDIRECTORY: return user_profile() + "/Desktop";
    case CSIDL_APPDATA: return user_profile() + "/Application Data";
    case CSIDL_PROFILE: return user_profile();
    case CSIDL_COMMON_PROGRAMS: return all_users() + "/Start Menu/Programs";
    case CSIDL_COMMON_STARTMENU: return all_users() + "/Start Menu";
    case CSIDL_PROGRAM_FILES: return root_dir() + "/Program Files";
    case CSIDL_WINDOWS: return windows_dir();
    case CSIDL_SYSTEM: return windows_dir() + "/system32";
    default: return {};
  }
}

}  // namespace
}  // namespace hb::shell

BOOL WINAPI SHGetSpecialFolderPathA(HWND, LPSTR pszPath, int csidl, BOOL fCreate) {
  if (!pszPath) return hb::fail(ERROR_INVALID_PARAMETER, FALSE);
  *pszPath = '\0';
  const std::string folder = hb::shell::folder_of(csidl);
  if (folder.empty()) return hb::fail(ERROR_FILE_NOT_FOUND, FALSE);
  if (folder.size() >= MAX_PATH) return hb::fail(ERROR_FILENAME_EXCED_RANGE, FALSE);
  // A machine's special folders always exist; a fresh root makes them
  // when asked to, and otherwise names them for the caller to make.
  if (fCreate) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return hb::fail(ERROR_PATH_NOT_FOUND, FALSE);
  }
  std::memcpy(pszPath, folder.c_str(), folder.size() + 1);
  return TRUE;
}
