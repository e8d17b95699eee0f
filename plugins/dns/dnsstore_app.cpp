// The DNS cache module: its application object, whose start-up prepares the
// module's resources and binds the host runtime and whose command handlers
// serve the plug-in's menu switch, and the module's entry
// get_harbelt_plugin.
#include <cstdlib>
#include <cstring>
#include <new>

#include <afxwin.h>

#include "dns_list.h"
#include "dnsstore_ids.h"
#include "plugin_fw/module/module_startup.h"

namespace {

constexpr char kProductName[] = "Quellor Harbelt Firewall";
constexpr char kCompanyKey[] = "Quellor";

class CDnsstoreApp : public CWinApp {
 public:
  CDnsstoreApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;

  afx_msg void OnEnable() {
    if (CDnsList* plugin = current_dns_list()) plugin->toggle_enabled();
  }
  // Enabled; checked while the cache is on.
  afx_msg void OnUpdateEnable(CCmdUI* ui) {
    CDnsList* plugin = current_dns_list();
    ui->Enable(TRUE);
    ui->SetCheck(plugin && plugin->settings.Enabled ? 1 : 0);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDnsstoreApp, CWinApp)
ON_COMMAND(ID_DNS_ENABLE, OnEnable)
ON_UPDATE_COMMAND_UI(ID_DNS_ENABLE, OnUpdateEnable)
END_MESSAGE_MAP()

BOOL CDnsstoreApp::InitInstance() {
  start_plugin_module(m_hInstance, "492");
  if (m_pszAppName) {
    free(const_cast<char*>(m_pszAppName));
    m_pszAppName = strdup(kProductName);
  }
  SetRegistryKey(kCompanyKey);
  return CWinApp::InitInstance();
}

CDnsstoreApp theApp;

}  // namespace

HB_EXPORT harbelt_plugin* get_harbelt_plugin() {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  CDnsList* plugin = new (std::nothrow) CDnsList;
  set_current_dns_list(plugin);
  return plugin;
}
