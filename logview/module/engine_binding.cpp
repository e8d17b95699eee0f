// The binding to the logging database engine: loading hb_data, opening its connection, handing it
// out.
#include "module/engine_binding.h"

#include <string>

#include "interfaces/harbelt_plugin.h"
#include "module/engine_binding_state.h"
#include "module/log_module.h"

namespace {

constexpr char engine_module_name[] = "hb_data.dll";
constexpr char plugin_entry_name[] = "HarbeltGetPlugin";

// The engine from hb_data.dll beside this module, through its plug-in
// entry; null when the module, the entry, the plug-in or the interface is
// missing. The module stays loaded with the engine.
harbelt_data2* load_engine_module(engine_binding_state& s) {
  const char* folder = get_log_module_folder();
  if (!*folder) return nullptr;
  s.engine_module = LoadLibraryA((std::string(folder) + engine_module_name).c_str());
  if (!s.engine_module) return nullptr;
  auto entry = reinterpret_cast<get_harbelt_plugin_fn>(
      reinterpret_cast<void*>(GetProcAddress(s.engine_module, plugin_entry_name)));
  harbelt_plugin* plugin = entry ? entry() : nullptr;
  if (!plugin) return nullptr;
  auto* engine = static_cast<harbelt_data2*>(plugin->query_interface(IID_harbelt_data2));
  if (engine) engine->AddRef();
  plugin->release();
  return engine;
}

// The engine through the COM class; null when the class or its data
// interface is missing.
harbelt_data2* create_engine_object() {
  IUnknown* object = nullptr;
  if (FAILED(CoCreateInstance(CLSID_harbelt_database, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                              reinterpret_cast<void**>(&object))) ||
      !object)
    return nullptr;
  void* engine = nullptr;
  if (FAILED(object->QueryInterface(IID_harbelt_data, &engine))) engine = nullptr;
  object->Release();
  return static_cast<harbelt_data2*>(engine);
}

bool reports_open(harbelt_data2* engine) {
  int open = 0;
  return engine->is_open(&open) == 0 && open != 0;
}

}  // namespace

engine_binding_state& binding_state() {
  static engine_binding_state state;
  return state;
}

int bind_data_engine() {
  engine_binding_state& s = binding_state();
  if (s.open_failed) return 1;
  if (s.engine) return 0;
  if (harbelt_core* host = current_plugin_host()) {
    // The host's engine is opened when it is first used.
    if (auto* engine = static_cast<harbelt_data2*>(host->get_plugin(engine_plugin_id, IID_harbelt_data2))) {
      engine->AddRef();
      s.engine = engine;
      return 0;
    }
  }
  unbind_data_engine();
  s.engine = load_engine_module(s);
  if (!s.engine) s.engine = create_engine_object();
  // Without an engine nothing is bound; the caller tells the user.
  if (!s.engine) return 0;
  int32_t result = s.engine->connect(connect_mode::open);
  s.open_failed = result != 0;
  return result;
}

bool data_engine_bound() {
  return binding_state().engine != nullptr;
}

void unbind_data_engine() {
  engine_binding_state& s = binding_state();
  if (s.engine) s.engine->Release();
  s.engine = nullptr;
  if (s.engine_module) FreeLibrary(s.engine_module);
  s.engine_module = nullptr;
}

harbelt_data2* get_log_database() {
  engine_binding_state& s = binding_state();
  if (s.open_failed || !s.engine) return nullptr;
  if (!reports_open(s.engine)) s.open_failed = s.engine->connect(connect_mode::open) != 0;
  s.engine->AddRef();
  return s.engine;
}

harbelt_data2* get_open_log_database() {
  engine_binding_state& s = binding_state();
  if (s.open_failed || !s.engine || !reports_open(s.engine)) return nullptr;
  s.engine->AddRef();
  return s.engine;
}
