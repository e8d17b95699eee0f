// The layer's millisecond clock: real (monotonic) or virtual (tests).
#pragma once

#include <cstdint>
#include <functional>

namespace hb {

uint64_t clock_now_ms();
bool clock_is_virtual();

// Called (outside the clock's lock) after every virtual advance, so that
// waits and timers measured by the clock re-check their deadlines.
using clock_listener = std::function<void()>;
int clock_add_listener(clock_listener fn);
void clock_remove_listener(int id);

}  // namespace hb
