// CTypeDlg: the update channel, stored in "General" Stable.
#include "update/wizard/type_dlg.h"

#include "update/settings/engine_settings.h"
#include "update/settings/run_state.h"
#include "update/settings/settings_steps.h"
#include "update/wizard/wizard_ids.h"

IMPLEMENT_DYNAMIC(CTypeDlg, CPropertyPage)

CTypeDlg::CTypeDlg() : CPropertyPage(IDD_TYPE) {}

BOOL CTypeDlg::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CheckRadioButton(IDC_STABLE, IDC_CURRENT, settings().stable ? IDC_STABLE : IDC_CURRENT);
  return TRUE;
}

void CTypeDlg::OnOK() {
  engine_settings& s = settings();
  s.stable = IsDlgButtonChecked(IDC_STABLE) == BST_CHECKED;
  if (!s.settings_path.empty()) {
    create_private_file(s.settings_path);
    WritePrivateProfileStringA("General", "Stable", s.stable ? "1" : "0", s.settings_path.c_str());
  }
  current_run().description_name = s.stable ? "update2.qus" : "update3.qus";
}
