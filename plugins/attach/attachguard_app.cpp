// The attachment quarantine module: its application object, whose start-up
// prepares the module's resources and binds the host runtime and whose
// command handlers serve the plug-in's menu, and the module's entry
// get_harbelt_plugin.
#include <cstdlib>
#include <cstring>
#include <new>

#include <afxwin.h>

#include "attachguard_ids.h"
#include "file_protect.h"
#include "plugin_fw/module/module_startup.h"

namespace {

constexpr char kProductName[] = "Quellor Harbelt Firewall";

class CAttachguardApp : public CWinApp {
 public:
  CAttachguardApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;

  afx_msg void OnEnable() {
    if (CFileProtect* plugin = current_plugin()) plugin->toggle_enabled();
  }
  // Enabled while the plug-in exists, checked while it is enabled.
  afx_msg void OnUpdateEnable(CCmdUI* ui) {
    CFileProtect* plugin = current_plugin();
    ui->Enable(plugin != nullptr);
    ui->SetCheck(plugin && plugin->settings.enabled ? 1 : 0);
  }
  afx_msg void OnProperties() {
    if (CFileProtect* plugin = current_plugin()) plugin->open_properties();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CAttachguardApp, CWinApp)
ON_COMMAND(ID_ENABLE_ATTACHGUARD, OnEnable)
ON_UPDATE_COMMAND_UI(ID_ENABLE_ATTACHGUARD, OnUpdateEnable)
ON_COMMAND(ID_ATTACH_PROPERTIES, OnProperties)
END_MESSAGE_MAP()

BOOL CAttachguardApp::InitInstance() {
  start_plugin_module(m_hInstance, "492");
  if (m_pszAppName) {
    free(const_cast<char*>(m_pszAppName));
    m_pszAppName = strdup(kProductName);
  }
  return CWinApp::InitInstance();
}

CAttachguardApp theApp;

}  // namespace

HB_EXPORT harbelt_plugin* get_harbelt_plugin() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CFileProtect* plugin = new (std::nothrow) CFileProtect;
  set_current_plugin(plugin);
  return plugin;
}
