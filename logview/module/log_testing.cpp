// hb_log's test door: its module, its engine and a reset of its process-wide state.
#include "module/log_testing.h"

#include "caches/cache_state.h"
#include "caches/lookup_caches.h"
#include "module/engine_binding.h"
#include "module/engine_binding_state.h"
#include "base/hb_cmn_instance.h"
#include "module/log_module.h"
#include "module/log_state.h"

void log_test_set_module(HINSTANCE instance, const char* folder) {
  log_module_state& s = log_state();
  set_module_instance(instance);
  s.folder = folder ? folder : "";
  s.folder_made = true;
  s.ini_path_made = false;
}

void log_test_bind_engine(harbelt_data2* engine) {
  engine_binding_state& s = binding_state();
  // The engine's module stays: the given engine may be the loaded one's.
  if (engine) engine->AddRef();
  if (s.engine) s.engine->Release();
  s.engine = engine;
  s.open_failed = false;
}

void log_test_reset() {
  clear_lookup_caches();
  unbind_data_engine();
  binding_state().open_failed = false;
  // hb_cmn stays mapped, as it does for the process; only the handle goes.
  forget_hb_cmn_instance();
  free_hb_ctrls();
  log_state().hb_ctrls_tried = false;
  caches_state() = cache_state{};
}
