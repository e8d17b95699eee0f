// Command 32800: the firewall's main window brought forward, or the firewall program started.
#include <shellapi.h>

#include <cstring>
#include <string>

#include "app/viewer_paths.h"
#include "frame/main_frame.h"

namespace {

// Searches the top-level windows for a title that begins with this text. A match is restored if
// minimised and brought forward; without one, the program is started from the program folder. Only
// a start can return a process handle, and the caller has to close it.
constexpr char kFirewallTitle[] = "Quellor Harbelt Firewall";

BOOL CALLBACK remember_firewall(HWND window, LPARAM found) {
  char title[256] = {};
  GetWindowTextA(window, title, 255);
  // The last one in enumeration order wins.
  if (std::strncmp(title, kFirewallTitle, sizeof kFirewallTitle - 1) == 0)
    *reinterpret_cast<HWND*>(found) = window;
  return TRUE;
}

}  // namespace

HANDLE show_firewall_program() {
  HWND found = nullptr;
  EnumWindows(remember_firewall, reinterpret_cast<LPARAM>(&found));
  if (found) {
    if (IsIconic(found)) ShowWindow(found, SW_RESTORE);
    // While a dialog of the found window is open, that popup is the one to activate.
    HWND popup = GetLastActivePopup(found);
    SetForegroundWindow(popup ? popup : found);
    return nullptr;
  }
  const std::string program = program_folder() + "harbelt.exe";
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = program.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExA(&info) ? info.hProcess : nullptr;
}
