// Whether every CPU of the machine has work, for the short spins of sends
// (spin_wait.h): a spin on such a machine keeps a CPU from a thread that
// waits for one, often the very thread the spin waits for, and the time it
// burns counts against the spinning thread when the scheduler next picks.
#pragma once

#include <cstddef>

namespace hb::win {

// More threads are runnable than the machine has CPUs, by the count that
// /proc/loadavg gives at this moment; looked at again at most every 20 ms.
// False when the count cannot be read.
bool machine_busy();

// For tests of what depends on it: machine_busy answers busy (1) or not
// (0) from now on, or looks again (-1).
void hold_machine_busy(int answer);

// The runnable count of a /proc/loadavg text ("0.52 0.58 0.59 3/170 4242"
// gives 3); -1 when the text has none.
int runnable_in_loadavg(const char* text, size_t length);

}  // namespace hb::win
