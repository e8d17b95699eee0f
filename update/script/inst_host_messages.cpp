// The scripts' windows, messages, boxes and run control.
#include <cstdint>

#include "update/core/error_list.h"
#include "update/script/inst_host.h"
#include "update/settings/run_state.h"

// Shows a script's messages on screen or sends them to the error list, as the run's flags decide,
// and records its requests to restart, reload or exit. Those requests only set flags in the shared
// run state or the host and return, so the script carries on after them.
void CInstHost::show_always(const char* text, bool critical) {
  if (current_run().corporate) {
    // The text goes in as an argument, so a percent sign in it is not taken for a format.
    if (critical)
      report_critical("%s", text);
    else
      report("%s", text);
    return;
  }
  AfxMessageBox(text, MB_OK);
}

long CInstHost::WinFindWindow(LPCTSTR class_name, LPCTSTR title) {
  HWND window = FindWindowA(class_name, title);
  // Windows handles have 32 significant bits even in 64-bit programs, so the cut loses nothing. 0
  // means no such window.
  return static_cast<long>(reinterpret_cast<intptr_t>(window));
}

void CInstHost::WinPostMessage(long window, long message, long wparam, long lparam) {
  // A Long holds a 32-bit handle; the parameters keep their 32-bit values.
  PostMessageA(reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<uint32_t>(window))),
               static_cast<UINT>(message), static_cast<WPARAM>(static_cast<uint32_t>(wparam)),
               static_cast<LPARAM>(static_cast<int32_t>(lparam)));
}

long CInstHost::ScriptMessageBox(LPCTSTR text, long style) {
  // 1 is IDOK: with nobody to answer, the script gets OK whatever buttons its style asked for.
  if (current_run().invisible) return 1;
  return AfxMessageBox(text ? text : "", static_cast<UINT>(style));
}

void CInstHost::SetErrorState(LPCTSTR text) {
  show_always(text ? text : "");
}

void CInstHost::DebugMessage(LPCTSTR text) {
  const char* shown = text ? text : "";
  if (current_run().debug.popup_debug_message) {
    // Without a main window the box simply has no owner.
    CWnd* main = AfxGetMainWnd();
    MessageBoxA(main ? main->m_hWnd : nullptr, shown, "Quellor Update Debug Message", MB_OK);
  }
  report("   %s", shown);
}

void CInstHost::SysRestartWindows() {
  if (current_run().debug.disable_reboot) {
    report("SysRestartWindows disabled by debug flag");
    return;
  }
  current_run().restart_needed = true;
}

void CInstHost::RestartUpdate() {
  if (current_run().debug.disable_reboot) {
    report("RestartUpdate disabled by debug flag");
    return;
  }
  current_run().reload_needed = true;
}

void CInstHost::ExitUpdate() {
  report("ExitUpdate called");
  m_bExitRequested = true;
}
