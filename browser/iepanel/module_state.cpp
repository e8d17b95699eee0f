// The bar module's counts, names, trace context and bar width.
#include "module_state.h"

#include <atomic>

#include "ie_plugin_data_transfer.h"

namespace {

std::atomic<uint16_t> g_locks{0};
std::atomic<long> g_bands{0};
std::atomic<int> g_bar_width{default_bar_width};
HINSTANCE g_instance = nullptr;
char g_band_name[256] = {};

}  // namespace

void module_lock() {
  g_locks.fetch_add(1);
}

void module_unlock() {
  g_locks.fetch_sub(1);
}

uint16_t module_lock_count() {
  return g_locks.load();
}

void band_created() {
  g_bands.fetch_add(1);
}

void band_destroyed() {
  g_bands.fetch_sub(1);
}

long live_bands() {
  return g_bands.load();
}

bool module_can_unload() {
  // A band or a show thread still runs the module's code: unloading it now
  // would pull the code from under them.
  return g_locks.load() == 0 && g_bands.load() == 0 &&
         ie_plugin_data_transfer::live_show_threads() == 0;
}

void set_bar_instance(HINSTANCE instance) {
  g_instance = instance;
}

HINSTANCE bar_instance() {
  return g_instance;
}

const char* band_name() {
  return g_band_name;
}

void load_band_name() {
  if (LoadStringA(g_instance, 169, g_band_name, sizeof g_band_name) <= 0) g_band_name[0] = '\0';
}

log_context& module_trace() {
  static log_context context;
  return context;
}

int bar_width() {
  return g_bar_width.load();
}

void set_bar_width(int width) {
  g_bar_width.store(width);
}
