// The process-wide run state.
#include "update/settings/run_state.h"

run_state& current_run() {
  static run_state state;
  return state;
}
