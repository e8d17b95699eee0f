// Chb_ctrlsApp: hb_ctrls' application object, whose start-up makes the base
// library serve hb_ctrls' resources in the machine's language.
#include <cstdlib>
#include <cstring>
#include <memory>

#include <afxwin.h>
#include <commctrl.h>

#include "base/module.h"
#include "base/module_path.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "address/wait_resolve_dlg.h"
#include "ipaddr/ipaddr_ctrl.h"
#include "module/ctrls_module.h"
#include "module/reg_settings.h"

namespace {

constexpr char kProductName[] = "Quellor Harbelt Firewall";
constexpr char kMacroFile[] = "rc_macro.lst";

void keep_executable_name() {
  char path[MAX_PATH] = {};
  if (!get_module_path(nullptr, path, sizeof path)) return;
  const char* name = file_name_of(path);
  std::memcpy(get_module()->executable_name, name, std::strlen(name) + 1);  // shorter than path
}

// The language's scripts over hb_ctrls' resources; the code is used only
// when it can name a file (1-9 characters of a-z, 0-9, '_', '-').
void localise(HINSTANCE instance) {
  const std::string language = read_language_code();
  _resource_set& resources = module_resource_set();
  resources.set_property("build", "492");
  resources.load_macros((module_folder(instance) + kMacroFile).c_str(), language.c_str());
  resources.load(instance, language.c_str());
  // The texts now live in the module's rebuilt resource directory.
  resources.clear();
}

class Chb_ctrlsApp : public CWinApp {
 public:
  Chb_ctrlsApp() : CWinApp(nullptr), settings_(std::make_unique<CRegSettings>()) {}
  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  std::unique_ptr<CRegSettings> settings_;
};

BOOL Chb_ctrlsApp::InitInstance() {
  trace_log::bind_host(false);
  HINSTANCE instance = AfxGetStaticModuleState()->m_hCurrentInstanceHandle;
  set_ctrls_instance(instance);
  ::module* self = get_module();
  self->window_instance = instance;
  self->resource_instance = instance;
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
  InitCommonControlsEx(&controls);
  keep_executable_name();
  localise(instance);
  if (m_pszAppName) {
    free(const_cast<char*>(m_pszAppName));
    m_pszAppName = strdup(kProductName);
  }
  settings_->SetRoot(HKEY_LOCAL_MACHINE, "");
  register_ipaddr_class(instance);
  return CWinApp::InitInstance();
}

// The class's procedure and the look-ups' code go with the module.
int Chb_ctrlsApp::ExitInstance() {
  join_lookup_threads();
  unregister_ipaddr_class(ctrls_instance());
  return CWinApp::ExitInstance();
}

Chb_ctrlsApp theApp;

}  // namespace
