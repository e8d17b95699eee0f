// The engine library's application object, its IUpdate object and the
// export that hands it out; the library's start-up and end.
#include "update/module/qupdate_app.h"

#include <commctrl.h>

#include <string>

#include "base/module.h"
#include "base/module_path.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "update/parser/global_parser.h"
#include "update/parser/update_parser.h"

namespace {

constexpr char kMacroFile[] = "rc_macro.lst";

CQupdateApp theApp;

// "rc_macro.lst" beside the library, else beside the program.
std::string macro_file(HINSTANCE instance) {
  std::string path = module_folder(instance) + kMacroFile;
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
  return module_folder(nullptr) + kMacroFile;
}

// The build goes in as text, "492" unless QUPDATE_BUILD says otherwise, and before the macros and
// the script are loaded. Both loads use the same language code, read afresh each time.
void load_resources(HINSTANCE instance) {
  _resource_set& resources = module_resource_set();
  resources.set_property("build", std::to_string(kEngineBuild).c_str());
  resources.load_macros(macro_file(instance).c_str(), read_language_code().c_str());
  resources.load(instance, read_language_code().c_str());
  resources.clear();
}

}  // namespace

CQupdateApp& engine_app() {
  return theApp;
}

int engine_update::set_host(void* host) {
  // The caller is another module with its own MFC state; without the switch, MFC would look up
  // application and resources there for the length of this call.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  host_ = host;
  return 1;
}

int engine_update::run(int mode, const char* command_line) {
  // A null command_line is allowed here: the run takes it as an empty one.
  AFX_MANAGE_STATE(AfxGetStaticModuleState());
  return run_update(theApp, mode, command_line);
}

int engine_update::get_build() {
  return kEngineBuild;
}

BOOL CQupdateApp::InitInstance() {
  HINSTANCE instance = AfxGetStaticModuleState()->m_hCurrentInstanceHandle;
  trace_log::write(nullptr, "[LOAD] load qupdate.dll ad %08X",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(instance)));
  trace_log::settings();
  // The engine keeps its traces in files whatever the registry says.
  trace_log::set_flags(trace_log::flag_files);
  ::module* self = get_module();
  self->window_instance = instance;
  self->resource_instance = instance;
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES | ICC_COOL_CLASSES};
  InitCommonControlsEx(&controls);
  trace_log::start_file(nullptr);
  // The swap comes before the resources are loaded, so that this start already uses the new
  // language script. A failed swap is only traced and the start goes on.
  swap_language_script(instance);
  load_resources(instance);
  return CWinApp::InitInstance();
}

int CQupdateApp::ExitInstance() {
  global_parser().clear();
  return CWinApp::ExitInstance();
}

HB_EXPORT IUpdate* GetUpdateInterface() {
  // The object is a member of the static theApp: it lives as long as the library stays loaded, and
  // the caller must not delete it.
  return &theApp.update;
}
