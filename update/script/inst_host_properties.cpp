// The scripts' properties of the host: the system, the install folder and
// the run; the read-only ones say so when a script writes them.
#include <string>

#include "update/script/inst_host.h"
#include "update/script/script_texts.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"

namespace {

// Serves the host's properties to scripts from the host's own members, the settings, the run state
// and Windows. Folders asked of Windows pass through with_backslash, so a script can append a file
// name directly: C:\Windows becomes C:\Windows\. InstallDir is the one property a script can
// change here.
std::string with_backslash(std::string folder) {
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder;
}

}  // namespace

BOOL CInstHost::GetWindowsNT() { return m_bNT; }
void CInstHost::SetWindowsNT(BOOL) { show_always(load_text(IDS_WINDOWSNT_READ_ONLY).c_str()); }

BSTR CInstHost::GetInstallDir() { return make_bstr(m_strInstallDir); }
// The system methods read this same member, and update_application sets it anew before the next
// application's script, so a script's change does not carry over.
void CInstHost::SetInstallDir(LPCTSTR value) { m_strInstallDir = value ? value : ""; }

long CInstHost::GetHostVersion() { return 15; }
void CInstHost::SetHostVersion(long) { show_always("HostVersion is ReadOnly property"); }

long CInstHost::GetStableBuild() { return settings().stable ? 1 : 0; }
void CInstHost::SetStableBuild(long) {}

BSTR CInstHost::GetWinDir() {
  // Starts empty, so a failed call yields a lone backslash and not stray bytes.
  char folder[MAX_PATH] = "";
  GetWindowsDirectoryA(folder, MAX_PATH);
  return make_bstr(with_backslash(folder));
}
void CInstHost::SetWinDir(LPCTSTR) { show_always("Can't set WinDir"); }

BSTR CInstHost::GetWinSysDir() {
  char folder[MAX_PATH] = "";
  GetSystemDirectoryA(folder, MAX_PATH);
  return make_bstr(with_backslash(folder));
}
void CInstHost::SetWinSysDir(LPCTSTR) { show_always("Can't set WinSysDir"); }

long CInstHost::GetIsCorporate() { return current_run().corporate ? 1 : 0; }
void CInstHost::SetIsCorporate(long) { show_always("IsCorporate: read_only"); }
