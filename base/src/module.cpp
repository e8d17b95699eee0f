// The module object of the deliverable and its message loop.
#include "base/module.h"

#include <commctrl.h>

#include "base/module_path.h"
#include "base/string.h"

namespace {

// Constructed during the module's static initialisation, before its entry
// code runs; the entry code sets its instances.
::module process_module;

}  // namespace

::module* get_module() { return module::instance(); }

module::module(HINSTANCE instance) {
  set_instance(this);
  setup(instance);
}

module::~module() {
  if (instance() == this) set_instance(nullptr);
}

void module::setup(HINSTANCE instance) {
  window_instance = resource_instance = instance;
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_COOL_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  char path[MAX_PATH];
  get_module_path(nullptr, path, sizeof path);
  snprintf_z(executable_name, sizeof executable_name, "%s", file_name_of(path));
}

bool module::init(HINSTANCE instance) {
  setup(instance);
  return true;
}

bool module::term() {
  window_instance = nullptr;
  return true;
}

int module::run() {
  MSG msg;
  while (BOOL got = GetMessageA(&msg, nullptr, 0, 0)) {
    if (got == -1) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return term();
}
