// CErrorPage: the run's critical errors as a list of texts with links, and
// the support form behind the "online form" link.
#include "update/wizard/error_page.h"

#include <shellapi.h>

#include <string>

#include "update/core/error_list.h"
#include "update/settings/engine_settings.h"
#include "update/settings/settings_steps.h"
#include "update/wizard/page_history.h"
#include "update/wizard/wizard.h"
#include "update/wizard/wizard_ids.h"

namespace {

constexpr int kErrorList = 1012;
constexpr int kHeading = 1004;
constexpr UINT kHeadingText = 9;
constexpr UINT kSupportFormCommand = 1002;

}  // namespace

IMPLEMENT_DYNAMIC(CErrorPage, CPageBase)

BEGIN_MESSAGE_MAP(CErrorPage, CPageBase)
ON_COMMAND(kSupportFormCommand, OnSupportForm)
END_MESSAGE_MAP()

CErrorPage::CErrorPage() : CPageBase(IDD_PAGE_ERROR) {}

BOOL CErrorPage::OnInitDialog() {
  CPageBase::OnInitDialog();
  if (CWizard* sheet = wizard()) sheet->ShowWindow(SW_SHOW);
  attach(m_hWnd, false);
  HWND box = ::GetDlgItem(m_hWnd, kErrorList);
  if (box) list_.attach(box, false);
  list_.set_links(wizard_links());
  if (box) ::EnableWindow(box, TRUE);
  return TRUE;
}

BOOL CErrorPage::OnSetActive() {
  const BOOL shown = CPageBase::OnSetActive();
  CWizard* sheet = wizard();
  if (sheet) sheet->show_settings_button(false);
  report("Critical error(s) happened during installation");
  fill_list();
  if (sheet) sheet->SetWizardButtons(history_empty() ? PSWIZB_FINISH : PSWIZB_BACK | PSWIZB_FINISH);
  take_default(PSBTN_FINISH);
  return shown;
}

// One empty item first, then every critical entry; an entry of several
// lines gives an item a line, the later ones indented.
void CErrorPage::fill_list() {
  HWND box = ::GetDlgItem(m_hWnd, kErrorList);
  CString heading;
  heading.LoadString(kHeadingText);
  SetDlgItemText(kHeading, heading);
  if (!box) return;
  ::SendMessageA(box, LB_RESETCONTENT, 0, 0);
  ::SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
  for (const error_entry& entry : error_entries()) {
    if (!entry.critical) continue;
    size_t start = 0;
    bool first = true;
    while (start <= entry.text.size()) {
      size_t end = entry.text.find('\n', start);
      if (end == std::string::npos) end = entry.text.size();
      std::string line = entry.text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!first) line = "  " + line;
      ::SendMessageA(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      first = false;
      start = end + 1;
    }
  }
}

LRESULT CErrorPage::OnWizardBack() {
  report("[clear_error_list] CErrorPage::OnWizardBack");
  clear_errors();
  return CPageBase::OnWizardBack();
}

LRESULT CErrorPage::OnWizardNext() {
  return -1;
}

// The shell opens web addresses only; whatever else the setting holds is
// refused there, and the refusal is reported here.
void CErrorPage::OnSupportForm() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  CString form = app->GetProfileString("Pages", "SupportForm", kDefaultSupportForm);
  if (!settings().settings_path.empty()) create_private_file(settings().settings_path);
  app->WriteProfileString("Pages", "SupportForm", form);
  HINSTANCE opened = ::ShellExecuteA(m_hWnd, "open", form, nullptr, nullptr, SW_SHOWNORMAL);
  const auto code = reinterpret_cast<intptr_t>(opened);
  if (code <= 32)
    report("[-] SupportForm \"%s\" not opened (%d)", static_cast<const char*>(form),
           static_cast<int>(code));
}
