// CPageFinal: the outcome of the run in the last page's title and text.
#include <string>

#include "update/core/error_list.h"
#include "update/settings/run_state.h"
#include "update/wizard/final_pages.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

namespace {

constexpr int kText = 1009;
constexpr int kPicture = 1010;

// A pair of string resource ids; a title of 0 means that no row applied.
struct outcome {
  UINT title = 0;
  UINT text = 0;
};

// The first row that applies; none leaves the dialog's own texts.
outcome outcome_of(const run_state& run) {
  // Copied files win over the mode: a run of mode 3 that copied files shows 232 and 233, not 234
  // and 235.
  if (run.files_copied) return {232, 233};
  if (run.mode == 3) return {234, 235};
  if (run.mode == 1) return {234, 236};
  if (run.mode == 6) return {234, 237};
  return {};
}

}  // namespace

IMPLEMENT_DYNAMIC(CPageFinal, CPageBase)

CPageFinal::CPageFinal() : CPageBase(IDD_PAGE_FINAL) {}

BOOL CPageFinal::OnInitDialog() {
  CPageBase::OnInitDialog();
  CWizard* sheet = wizard();
  if (sheet && sheet->bold_font())
    SendDlgItemMessage(IDC_PAGE_TITLE, WM_SETFONT, reinterpret_cast<WPARAM>(sheet->bold_font()), TRUE);
  const run_state& run = current_run();
  const outcome o = outcome_of(run);
  if (run.files_copied)
    if (CWnd* picture = GetDlgItem(kPicture)) picture->ShowWindow(SW_HIDE);
  // Without a row both controls keep the texts of the dialog template. The text is loaded along
  // with the title, so a row has to name both.
  if (o.title) {
    CString title, text;
    title.LoadString(o.title);
    text.LoadString(o.text);
    SetDlgItemText(IDC_PAGE_TITLE, title);
    SetDlgItemText(kText, text);
  }
  return TRUE;
}

// The base call comes first because it places the page. Finish is then the one button offered, and
// take_default presses it when the run is invisible, which closes the wizard with nobody there.
// The report is written on each activation.
BOOL CPageFinal::OnSetActive() {
  const BOOL shown = CPageBase::OnSetActive();
  report("Instalation successfully complete");
  if (CWizard* sheet = wizard()) {
    sheet->show_settings_button(false);
    sheet->SetWizardButtons(PSWIZB_FINISH);
  }
  take_default(PSBTN_FINISH);
  return shown;
}

LRESULT CPageFinal::OnWizardNext() {
  history_push(IDD_PAGE_FINAL);
  return CPageBase::OnWizardNext();
}

BOOL CPageFinal::OnWizardFinish() {
  // TRUE lets the sheet close.
  return TRUE;
}
