// hb_ctrls' instance, folder, texts and message boxes, and the look-up of
// the host runtime.
#include "module/ctrls_module.h"

#include <afxwin.h>

#include "base/module_path.h"
#include "interfaces/engine_runtime.h"
#include "plugin_fw/util/host_runtime.h"

namespace {

// Holds the module handle that the folder and text look-ups read, so set_ctrls_instance must run
// before them.
HINSTANCE g_instance = nullptr;

}  // namespace

HINSTANCE ctrls_instance() {
  return g_instance;
}

void set_ctrls_instance(HINSTANCE instance) {
  g_instance = instance;
}

std::string ctrls_folder() {
  return module_folder(g_instance);
}

std::string ctrls_text(UINT id) {
  // The buffer takes 1023 characters and the terminator; a longer string is cut.
  char text[1024] = {};
  LoadStringA(g_instance, id, text, sizeof text);
  return text;
}

void ctrls_message(const std::string& text) {
  AfxMessageBox(text.c_str(), MB_OK);
}

// When the engine or its export is absent, this returns quietly and the runtime set earlier stays.
void look_up_host_runtime() {
  HMODULE engine = GetModuleHandleA("engine.dll");
  if (!engine) return;
  auto get_runtime = reinterpret_cast<engine_runtime* (*)()>(
      reinterpret_cast<void (*)()>(GetProcAddress(engine, "GetRuntime")));
  if (get_runtime) set_host_runtime(get_runtime());
}
