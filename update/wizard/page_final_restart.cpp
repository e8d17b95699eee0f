// CPageFinalRestart: the offer to restart the machine, and the restart.
#include "update/core/error_list.h"
#include "update/settings/run_state.h"
#include "update/wizard/final_pages.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

namespace {

constexpr int kRestartNow = 1001;
constexpr int kRestartLater = 1002;
constexpr int kText = 1009;
constexpr const char* kRestoredText =
    "Configuration successfully restored\nBefore you can use updated programms, you must restart Windows or "
    "your computer.";

}  // namespace

// Windows demands the shutdown privilege for a restart, and a process token normally holds it
// disabled, so it is enabled first. A failure on the way is reported but doesn't end the function:
// the restart is still requested, and a refusal is then reported as well.
void restart_machine() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    report_critical("OpenProcessToken");
  } else {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    // The call can succeed without granting the privilege and then sets ERROR_NOT_ALL_ASSIGNED, so
    // the last error is tested and not the return value. It must be read before CloseHandle, which
    // could change it.
    if (GetLastError() != ERROR_SUCCESS) report_critical("AdjustTokenPrivileges");
    CloseHandle(token);
  }
  // The emulated machine records the request; its restart is played later.
  if (!ExitWindowsEx(EWX_REBOOT, 0xFFFFFFFF)) report_critical("ExitWindowsEx");
}

IMPLEMENT_DYNAMIC(CPageFinalRestart, CPageBase)

CPageFinalRestart::CPageFinalRestart() : CPageBase(IDD_PAGE_RESTART) {}

BOOL CPageFinalRestart::OnInitDialog() {
  CPageBase::OnInitDialog();
  CWizard* sheet = wizard();
  if (sheet && sheet->bold_font())
    SendDlgItemMessage(IDC_PAGE_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(sheet->bold_font()), TRUE);
  // In the other modes the text of the dialog template stays.
  if (current_run().mode == 6) SetDlgItemText(kText, kRestoredText);
  // The preset choice is what an invisible run acts on: the Finish pressed by take_default finds
  // this button checked and restarts the machine.
  CheckDlgButton(kRestartNow, BST_CHECKED);
  CheckDlgButton(kRestartLater, BST_UNCHECKED);
  // No button is offered until OnSetActive turns Finish on.
  if (sheet) sheet->SetWizardButtons(0);
  return TRUE;
}

BOOL CPageFinalRestart::OnSetActive() {
  const BOOL shown = CPageBase::OnSetActive();
  report("Instalation successfully complete, Restart Windows required");
  if (CWizard* sheet = wizard()) {
    sheet->show_settings_button(false);
    sheet->SetWizardButtons(PSWIZB_FINISH);
  }
  // Finish with the choice as the page set it: the restart is asked for.
  take_default(PSBTN_FINISH);
  return shown;
}

LRESULT CPageFinalRestart::OnWizardNext() {
  history_push(IDD_PAGE_RESTART);
  return CPageBase::OnWizardNext();
}

BOOL CPageFinalRestart::OnWizardFinish() {
  // The page closes even if the restart failed; restart_machine returns nothing and leaves its
  // errors in the critical error reports.
  if (IsDlgButtonChecked(kRestartNow) == BST_CHECKED) restart_machine();
  return TRUE;
}
