// The engine binding's process-wide state, shared by the binding and the
// module's test door.
#pragma once

#include <windows.h>

#include "interfaces/harbelt_data.h"

struct engine_binding_state {
  harbelt_data2* engine = nullptr;  // held reference
  HMODULE engine_module = nullptr;  // hb_data.dll when this module loaded it
  bool open_failed = false;         // an open failed: no engine is handed out
};

engine_binding_state& binding_state();
