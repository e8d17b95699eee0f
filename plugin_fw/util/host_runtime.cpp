// The module's host runtime pointer.
#include "plugin_fw/util/host_runtime.h"

#include <atomic>

namespace {

std::atomic<engine_runtime*> g_host_runtime{nullptr};

}  // namespace

engine_runtime* get_host_runtime() {
  return g_host_runtime.load();
}

void set_host_runtime(engine_runtime* runtime) {
  g_host_runtime.store(runtime);
}
