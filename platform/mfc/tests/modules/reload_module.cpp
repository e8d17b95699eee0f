// A test module that is loaded, unloaded and loaded again: built twice
// (BUILD_TAG 1 and 2) so that a test can swap the file between loads. Every
// load must start from fresh statics and a fresh application.
#include <afxwin.h>

#include <string>

namespace {

int g_inits = 0;    // InitInstance runs of this load
std::string g_log;  // what this load's statics saw
const std::string g_tag = "build " BUILD_TAG;

class CReloadApp : public CWinApp {
 public:
  CReloadApp() { g_log += "construct;"; }
  ~CReloadApp() override { OutputDebugStringA("reload:destroy;"); }

  BOOL InitInstance() override {
    ++g_inits;
    ++inits_;
    g_log += "init;";
    return TRUE;
  }
  int ExitInstance() override {
    OutputDebugStringA("reload:exit;");
    return CWinApp::ExitInstance();
  }
  int inits_ = 0;
};

CReloadApp theApp;

}  // namespace

// "<tag>|<InitInstance runs>|<the application's own count>|<log>"
HB_EXPORT void reload_describe(char* out, int size) {
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  std::string text =
      g_tag + "|" + std::to_string(g_inits) + "|" + std::to_string(theApp.inits_) + "|" + g_log;
  std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

HB_EXPORT void* reload_app() {
  return AfxGetStaticModuleState()->m_pCurrentWinApp;
}
