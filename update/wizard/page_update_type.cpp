// CPageUpdateType: the welcome, the description download and its reports,
// and /makeinfo.
#include "update/wizard/page_update_type.h"

#include "update/core/error_list.h"
#include "update/parser/global_parser.h"
#include "update/settings/run_state.h"
#include "update/transfer/internet_session.h"
#include "update/transfer/proxy_auth_dlg.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

namespace {

// Gets the update description, or writes one, before the wizard can move on. OnInitDialog picks
// the way by error state and mode, and start_description_download hands the file to a worker
// thread that reports back by messages. phase_ links the parts: while it is 1, Next starts the
// download instead of leaving, and OnTransferReport sets it to 0 when the download ends or fails,
// then lets the sheet continue. The loading box exists only in visible runs and is dropped by
// whichever of Next, window destruction or the destructor comes first.
constexpr const char* kServerDescription = "update2.qus";

}  // namespace

IMPLEMENT_DYNAMIC(CPageUpdateType, CPageBase)

BEGIN_MESSAGE_MAP(CPageUpdateType, CPageBase)
ON_MESSAGE(WM_TRANSFER_REPORT, OnTransferReport)
ON_MESSAGE(WM_TRANSFER_ASK, OnTransferAsk)
ON_MESSAGE(WM_TRANSFER_CREDENTIALS, OnTransferCredentials)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CPageUpdateType::CPageUpdateType() : CPageBase(IDD_PAGE_UPDATE_TYPE) {}

CPageUpdateType::~CPageUpdateType() {
  // The worker is stopped while downloader_ and the box still exist, as members are destroyed only
  // after this body.
  downloader_.stop_thread();
  destroy_loading_box();
}

BOOL CPageUpdateType::OnInitDialog() {
  if (CWnd* own_button = GetDlgItem(IDC_SETTINGS_BUTTON)) own_button->ShowWindow(SW_HIDE);
  CPageBase::OnInitDialog();
  CWizard* sheet = wizard();
  if (sheet && sheet->bold_font())
    SendDlgItemMessage(IDC_PAGE_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(sheet->bold_font()),
                       TRUE);
  const run_state& run = current_run();
  // Tested before the modes, so an earlier critical error starts neither a description nor a
  // download; Next leads to the error page.
  if (has_critical_error()) {
    press_next();
  } else if (run.mode == 3) {
    make_description();
    // Next ends the wizard in mode 3, as the description is all that run makes.
    press_next();
  } else if (run.mode == 7 || !run.app_to_update.empty()) {
    start_description_download();
  } else {
    if (sheet) sheet->ShowWindow(SW_SHOW);
    // Unseen, nobody presses Next: the run goes on by itself.
    if (run.mode == 8 || run.invisible) press_next();
  }
  return TRUE;
}

void CPageUpdateType::make_description() {
  CUpdateParser& parser = global_parser();
  // The parser is shared by the whole run, so it is emptied before the source is loaded into it.
  parser.clear();
  parser.load_file("update.src");
  parser.refresh_from_disk();
  parser.write_description(kServerDescription);
}

void CPageUpdateType::press_next() {
  // While the page opens the sheet has no current page yet: Next waits
  // for the sheet's loop.
  if (CWnd* sheet = GetParent()) sheet->PostMessage(PSM_PRESSBUTTON, PSBTN_NEXT, 0);
}

void CPageUpdateType::start_description_download() {
  CWizard* sheet = wizard();
  if (sheet) sheet->show_settings_button(false);
  apply_proxy_settings();
  downloader_.window_to_notify = m_hWnd;
  // The worker shares the task list and the total, so both are reset under its lock. Without the
  // reset, a second start would queue the description again beside the old task.
  EnterCriticalSection(&downloader_.lock);
  downloader_.tasks.clear();
  downloader_.total_size = 0;
  LeaveCriticalSection(&downloader_.lock);
  downloader_.add_task(current_run().description_name.c_str(), nullptr, 0, nullptr);
  if (!current_run().invisible && !loading_box_) {
    loading_box_ = std::make_unique<CDialog>(IDD_LOADING, this);
    // A box that could not be created is dropped, so a non-null loading_box_ means a created one
    // and the next start tries again.
    if (!loading_box_->Create(IDD_LOADING, this)) loading_box_.reset();
  }
  // Neither Back nor Next is enabled while the description is on its way.
  if (sheet) sheet->SetWizardButtons(0);
  phase_ = 1;
  // A finished worker is collected first; a running one goes on.
  if (downloader_.thread && downloader_.ended) downloader_.stop_thread();
  downloader_.start_thread();
}

void CPageUpdateType::destroy_loading_box() {
  if (!loading_box_) return;
  // The window goes before its object. The pointer is then null, which makes further calls
  // harmless.
  if (loading_box_->m_hWnd) loading_box_->DestroyWindow();
  loading_box_.reset();
}

BOOL CPageUpdateType::OnSetActive() {
  BOOL result = CPageBase::OnSetActive();
  if (CWizard* sheet = wizard()) {
    // Back is offered only when the history holds a page to return to.
    sheet->SetWizardButtons(history_empty() ? PSWIZB_NEXT : PSWIZB_BACK | PSWIZB_NEXT);
    sheet->show_settings_button(true);
  }
  // Installing only: nothing is fetched.
  phase_ = current_run().mode == 2 ? 0 : 1;
  return result;
}

BOOL CPageUpdateType::OnKillActive() {
  if (CWizard* sheet = wizard()) sheet->show_settings_button(false);
  return CPageBase::OnKillActive();
}

void CPageUpdateType::OnCancel() {
  downloader_.stop_thread();
}

void CPageUpdateType::OnDestroy() {
  destroy_loading_box();
  CPageBase::OnDestroy();
}

BOOL CPageUpdateType::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    // Enter acts as Next whichever control has the focus; returning TRUE keeps the key from the
    // dialog's own handling.
    if (CWizard* sheet = wizard()) sheet->PressButton(PSBTN_NEXT);
    return TRUE;
  }
  return CPageBase::PreTranslateMessage(pMsg);
}

LRESULT CPageUpdateType::OnTransferReport(WPARAM, LPARAM lParam) {
  const auto* report = reinterpret_cast<const http_report*>(lParam);
  HWND text = loading_box_ && loading_box_->m_hWnd
                  ? ::GetDlgItem(loading_box_->m_hWnd, IDC_LOADING_TEXT)
                  : nullptr;
  show_report(report, text, nullptr);
  if (!report) return 0;
  // Severity 1 is taken as the end and -2 as failure; other reports are only shown. Both count
  // only while phase_ is 1, so a second closing report does not continue the wizard twice.
  const bool ended = report->severity == 1 && phase_ == 1;
  const bool failed = report->severity == -2 && phase_ != 0;
  if (ended || failed) {
    // Cleared before the sheet continues: with 1 still set, Next would start the download anew.
    phase_ = 0;
    if (CWizard* sheet = wizard()) sheet->continue_after_description();
  }
  return 0;
}

LRESULT CPageUpdateType::OnTransferAsk(WPARAM wParam, LPARAM lParam) {
  // An unseen run shows no box. The 0 returned matches no button's id, so it can't be taken for a
  // user's answer.
  if (current_run().invisible) return 0;
  return AfxMessageBox(static_cast<UINT>(wParam), static_cast<UINT>(lParam));
}

LRESULT CPageUpdateType::OnTransferCredentials(WPARAM, LPARAM) {
  proxy_auth_dlg prompt;
  return prompt.run_modal(m_hWnd);
}
