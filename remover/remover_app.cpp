// CRemoverWApp: the uninstaller's start, which runs the wizard and ends.
#include <afxwin.h>
#include <commctrl.h>

#include <cstring>

#include "base/module.h"
#include "base/module_path.h"
#include "base/resources/module_resources.h"
#include "remover_context.h"

namespace {

void keep_executable_name() {
  char path[MAX_PATH] = {};
  if (!get_module_path(nullptr, path, sizeof path)) return;
  const char* name = file_name_of(path);
  std::memcpy(get_module()->executable_name, name, std::strlen(name) + 1);
}

// The texts of the machine's language over the program's resources.
void localise(HINSTANCE instance) {
  _resource_set& resources = module_resource_set();
  const std::string language = read_language_code();
  resources.set_property("build", "492");
  resources.load_macros((module_folder(instance) + "rc_macro.lst").c_str(), language.c_str());
  resources.load(instance, language.c_str());
  resources.clear();
}

class CRemoverWApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), 0x4FF};
    InitCommonControlsEx(&controls);
    keep_executable_name();
    localise(m_hInstance);
    run_uninstall(read_remover_context(module_folder(m_hInstance)));
    // The wizard was all: the program ends.
    return FALSE;
  }
};

CRemoverWApp theApp;

}  // namespace
