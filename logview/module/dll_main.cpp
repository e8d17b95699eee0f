// hb_log's module entry: what the module makes at load and frees at unload, its plug-in entry and COM exports.
#include <commctrl.h>
#include <windows.h>

#include <memory>

#include "base/com_module.h"
#include "base/module.h"
#include "base/resources/module_resources.h"
#include "base/trace_log.h"
#include "caches/lookup_caches.h"
#include "caches/special_processes.h"
#include "interfaces/harbelt_ids.h"
#include "module/log_module.h"
#include "plugin/default_settings.h"
#include "plugin/node_data_object.h"
#include "plugin/snapin_about.h"
#include "plugin/snapin_data.h"
#include "view/ax_ctrl.h"

namespace {

std::unique_ptr<com_module> g_com_module;

}  // namespace

COM_SERVER_EXPORTS(register_log_snapin, unregister_log_snapin)

HB_EXPORT harbelt_plugin* HarbeltGetPlugin() {
  DllRegisterServer();
  auto* plugin = static_cast<snapin_data*>(create_snapin_data());
  return plugin ? static_cast<harbelt_plugin*>(plugin) : nullptr;
}

HB_EXPORT BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    trace_log::bind_host(false);
    set_module_instance(instance);
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), 0x4FF};
    InitCommonControlsEx(&classes);
    load_module_resources(instance);
    // The texts now live in the module's image.
    module_resource_set().clear();
    g_com_module = std::make_unique<com_module>();
    g_com_module->init(instance);
    g_com_module->add_object(create_snapin_data, CLSID_log_snapin, "Harbelt.LogSnapIn");
    g_com_module->add_object(create_snapin_about, CLSID_log_snapin_about, "Harbelt.LogSnapInAbout");
    g_com_module->add_object(create_ax_ctrl, CLSID_snapin_ax_ctrl, "Harbelt.SnapInAXCtrl");
    register_snapin_formats();
    write_default_settings();
    append_module_folder_to_path();
    load_special_process_icons(instance);
  } else if (reason == DLL_PROCESS_DETACH) {
    free_special_process_icons();
    // The caches are made at their first use, after the module's start: at
    // the end of the process they are destroyed before this detach.
    if (reserved == nullptr) clear_lookup_caches();
    if (g_com_module) g_com_module->term();
    g_com_module.reset();
    free_hb_ctrls();
    // At the end of the process the exit handlers that follow still trace.
    trace_log::release_buffers(reserved == nullptr);
  }
  return TRUE;
}
