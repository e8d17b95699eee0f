// The process's COM state shared by the apartment calls and class creation.
#pragma once

namespace hb::com {

// Whether some thread of the process has COM initialised.
bool initialized_anywhere();
// Frees every loaded server whose DllCanUnloadNow agrees.
void free_unused_servers();

}  // namespace hb::com
