// The settings sheet behind the wizard's "Settings..." button.
#include "plugin_fw/mfc/help_property_sheet.h"
#include "update/settings/engine_settings.h"
#include "update/settings/settings_steps.h"
#include "update/wizard/page_base.h"
#include "update/wizard/proxy_dlg.h"
#include "update/wizard/type_dlg.h"
#include "update/wizard/wizard_ids.h"

void run_settings_sheet() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  const bool show_type = app->GetProfileInt("General", "ShowTypePage", 1) != 0;
  if (!settings().settings_path.empty()) create_private_file(settings().settings_path);
  app->WriteProfileInt("General", "ShowTypePage", show_type ? 1 : 0);
  CHelpPropertySheet sheet(IDS_SETTINGS_CAPTION, app->m_pMainWnd);
  CProxyDlg proxy;
  CTypeDlg type;
  sheet.AddPage(&proxy);
  if (show_type) sheet.AddPage(&type);
  sheet.DoModal();
}
