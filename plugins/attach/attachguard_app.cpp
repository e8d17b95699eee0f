// The attachment quarantine module: its application object, whose start-up
// prepares the module's resources and binds the host runtime, and the
// module's entry get_harbelt_plugin.
#include <cstdlib>
#include <cstring>
#include <new>

#include <afxwin.h>

#include "file_protect.h"
#include "plugin_fw/module/module_startup.h"

namespace {

constexpr char kProductName[] = "Quellor Harbelt Firewall";

class CAttachguardApp : public CWinApp {
 public:
  CAttachguardApp() : CWinApp(nullptr) {}
  BOOL InitInstance() override;
};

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
