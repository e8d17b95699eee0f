// What the bar module keeps besides its objects: the lock count of its
// class factories, the live bands, the band name, the module's trace context
// and the side bar width shared by every bar of the process. Used by the
// band, its factory, the pane dialog and the module's entry points.
#pragma once

#include <cstdint>

#include <windows.h>

#include "log_context.h"

// Factory references and LockServer locks; kept in 16 bits.
void module_lock();
void module_unlock();
uint16_t module_lock_count();

// Bands alive in the process.
void band_created();
void band_destroyed();
long live_bands();

// Whether nothing of the module is alive any more: no band, no factory
// reference, no lock and no show thread.
bool module_can_unload();

// The module's instance and the band name (string 169).
void set_bar_instance(HINSTANCE instance);
HINSTANCE bar_instance();
const char* band_name();
void load_band_name();

// The module's trace context (object "global"); every object's context
// starts with its file.
log_context& module_trace();
// The size at which a running module moves its log to ".0".
inline constexpr uint64_t bar_log_limit = 1u << 20;

// The width of the bar: 200 until a side bar tells its own.
inline constexpr int default_bar_width = 200;
int bar_width();
void set_bar_width(int width);
