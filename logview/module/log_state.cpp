// The process-wide state of hb_log's module services.
#include "module/log_state.h"

log_module_state& log_state() {
  static log_module_state state;
  return state;
}
