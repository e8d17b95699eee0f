// The reset of the engine's process-wide state for its tests.
#include "module/engine_testing.h"

#include "dialogs/window_thread.h"
#include "plugin_face/engine_messages.h"
#include "plugin_face/host_calls.h"
#include "plugin_face/plugin_face.h"

void engine_test_reset() {
  forget_host_side();
  release_window_thread();
  engine_host_messages& numbers = host_messages();
  for (auto* number : {&numbers.open_logs, &numbers.close_logs, &numbers.open_logs_viewer,
                       &numbers.close_logs_viewer, &numbers.run_thread})
    *number = -1;
  set_engine_host(nullptr);
  set_statement_observer(nullptr, nullptr);
  set_link_opener(nullptr);
  set_links_file(nullptr);
  set_engine_module_folder(nullptr);
  set_engine_log_names(nullptr, nullptr);
}
