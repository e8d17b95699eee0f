// CRemoverWApp: the uninstaller's start, which runs the wizard and ends.
#include <afxwin.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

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

const char kUsage[] =
    "usage: remover\n"
    "The uninstall wizard: it takes no arguments. It reads the installation\n"
    "beside it (the product's registry keys and the installer's log) and, once\n"
    "confirmed, hands over to the installer's uninstall program UNWISE.\n";

// The wizard takes no arguments: a request of help is answered with the
// usage (0), any other argument refused (2), before the wizard starts; -1
// when it runs.
int answer_arguments(const char* line) {
  std::istringstream words(line ? line : "");
  std::string word;
  if (!(words >> word)) return -1;
  if (word == "--help" || word == "-h" || word == "/?") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  std::fprintf(stderr, "remover: takes no arguments, not '%s' (remover --help)\n", word.c_str());
  return 2;
}

class CRemoverWApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    exit_code_ = answer_arguments(m_lpCmdLine);
    if (exit_code_ >= 0) return FALSE;
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), 0x4FF};
    InitCommonControlsEx(&controls);
    keep_executable_name();
    localise(m_hInstance);
    run_uninstall(read_remover_context(module_folder(m_hInstance)));
    // The wizard was all: the program ends.
    return FALSE;
  }
  int ExitInstance() override {
    const int code = CWinApp::ExitInstance();
    return exit_code_ > 0 ? exit_code_ : code;
  }

 private:
  int exit_code_ = -1;
};

CRemoverWApp theApp;

}  // namespace
