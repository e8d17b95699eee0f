// CFreebackPage: the offer to send feedback, opened in the web browser.
#include "feedback_address.h"
#include "install_log.h"
#include "remover_pages.h"
#include "res/resource_ids.h"

CFreebackPage::CFreebackPage(const remover_context& context)
    : CPropertyPage(IDD_FEEDBACK), context_(context) {}

BOOL CFreebackPage::OnInitDialog() {
  const BOOL result = CPropertyPage::OnInitDialog();
  CheckDlgButton(IDC_SEND_FEEDBACK, BST_CHECKED);
  return result;
}

BOOL CFreebackPage::OnSetActive() {
  show_wizard_buttons(dynamic_cast<CPropertySheet*>(GetParent()), false);
  return CPropertyPage::OnSetActive();
}

LRESULT CFreebackPage::OnWizardNext() {
  if (IsDlgButtonChecked(IDC_SEND_FEEDBACK) == BST_CHECKED) {
    const std::string log = find_install_log(context_.folder);
    SYSTEMTIME installed{};
    const bool dated = !log.empty() && file_change_date(context_.folder + log, installed);
    const std::string address = feedback_address(dated ? &installed : nullptr, context_.language);
    ::ShellExecuteA(m_hWnd, "open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  return CPropertyPage::OnWizardNext();
}
