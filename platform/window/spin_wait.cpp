// Whether the short spins of cross-thread sends are worth making here.
#include "window/spin_wait.h"

#include <sched.h>

namespace hb::win {

bool spin_allowed() {
  static const bool allowed = [] {
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (::sched_getaffinity(0, sizeof cpus, &cpus) != 0) return false;
    return CPU_COUNT(&cpus) > 1;
  }();
  return allowed;
}

}  // namespace hb::win
