// CRestorePage: asks whether to restore the last configuration backup,
// showing its time, and restores it when the user says yes.
#include <cstdio>
#include <string>

#include "update/core/error_list.h"
#include "update/files/config_backup.h"
#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/wizard/final_pages.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

namespace {

constexpr int kTitle = 1019;
constexpr int kText = 1020;
constexpr UINT kSavedText = 222;
constexpr UINT kYes = 223;
constexpr UINT kNo = 224;

// "%d.%m.%y %H:%M" of the seconds since 1970, in local time.
std::string local_time_text(uint32_t seconds) {
  const ULONGLONG ticks = (ULONGLONG(seconds) + 11644473600ULL) * 10000000ULL;
  FILETIME utc{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)}, local{};
  SYSTEMTIME t{};
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, &t);
  char text[32];
  snprintf(text, sizeof text, "%02u.%02u.%02u %02u:%02u", t.wDay, t.wMonth, t.wYear % 100u, t.wHour, t.wMinute);
  return text;
}

}  // namespace

IMPLEMENT_DYNAMIC(CRestorePage, CPageBase)

BEGIN_MESSAGE_MAP(CRestorePage, CPageBase)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CRestorePage::CRestorePage() : CPageBase(IDD_PAGE_RESTORE) {}

BOOL CRestorePage::OnInitDialog() {
  CPageBase::OnInitDialog();
  CWizard* sheet = wizard();
  if (sheet && sheet->bold_font())
    SendDlgItemMessage(kTitle, WM_SETFONT, reinterpret_cast<WPARAM>(sheet->bold_font()), TRUE);
  // Opened now, so that the page shows the backup's own time.
  if (current_run().mode == 6) opened_ = backup_open();
  CString saved;
  saved.LoadString(kSavedText);
  const std::string text = static_cast<const char*>(saved) + local_time_text(backup_time());
  SetDlgItemText(kText, text.c_str());
  return TRUE;
}

BOOL CRestorePage::OnSetActive() {
  const BOOL shown = CPageBase::OnSetActive();
  CWizard* sheet = wizard();
  if (!sheet) return shown;
  sheet->SetWizardButtons(PSWIZB_NEXT);
  // "Yes", the default button: the run was started to restore.
  take_default(PSBTN_NEXT);
  CString yes, no;
  yes.LoadString(kYes);
  no.LoadString(kNo);
  CWnd* next = sheet->GetDlgItem(IDD_PROPSHEET_NEXT);
  CWnd* cancel = sheet->GetDlgItem(IDCANCEL);
  if (!renamed_) {
    if (next) next->GetWindowText(next_text_);
    if (cancel) cancel->GetWindowText(cancel_text_);
    renamed_ = true;
  }
  if (CWnd* back = sheet->GetDlgItem(IDD_PROPSHEET_BACK)) back->ShowWindow(SW_HIDE);
  if (next) next->SetWindowText(yes);
  if (cancel) cancel->SetWindowText(no);
  return shown;
}

BOOL CRestorePage::OnKillActive() {
  CWizard* sheet = wizard();
  if (sheet && renamed_) {
    // Back shows again; the next page enables it or not.
    if (CWnd* back = sheet->GetDlgItem(IDD_PROPSHEET_BACK)) back->ShowWindow(SW_SHOW);
    if (CWnd* next = sheet->GetDlgItem(IDD_PROPSHEET_NEXT)) next->SetWindowText(next_text_);
    if (CWnd* cancel = sheet->GetDlgItem(IDCANCEL)) cancel->SetWindowText(cancel_text_);
    renamed_ = false;
  }
  return CPageBase::OnKillActive();
}

LRESULT CRestorePage::OnWizardNext() {
  if (current_run().mode == 6 && !opened_) {
    // Saying the configuration was restored when nothing was would mislead.
    report_critical("Can't open %sbackup%d.bin", settings().download_dir.c_str(), settings().counter);
  } else {
    restore_all();
    backup_close();
  }
  restored_ = true;
  history_push(IDD_PAGE_RESTORE);
  if (has_critical_error()) return IDD_PAGE_ERROR;
  return current_run().restart_needed ? IDD_PAGE_RESTART : IDD_PAGE_FINAL;
}

void CRestorePage::OnDestroy() {
  if (opened_ && !restored_) backup_cancel();
  CPageBase::OnDestroy();
}
