// CQupdrunApp: the update launcher's start, which runs the engine and ends.
#include <afxwin.h>

#include "base/module_path.h"
#include "base/resources/module_resources.h"
#include "update_launcher.h"

namespace {

// The texts of the machine's language over the program's resources.
void localise(HINSTANCE instance) {
  _resource_set& resources = module_resource_set();
  const std::string language = read_language_code();
  resources.set_property("build", "492");
  resources.load_macros((module_folder(instance) + "rc_macro.lst").c_str(), language.c_str());
  resources.load(instance, language.c_str());
  resources.clear();
}

class CQupdrunApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    localise(m_hInstance);
    // The switches are looked for in the arguments only: the program's own
    // path may hold "/h" or any other of them.
    update_launcher launcher(module_folder(m_hInstance));
    launcher.run(m_lpCmdLine);
    // The runs were all: the program ends.
    return FALSE;
  }
};

CQupdrunApp theApp;

}  // namespace
