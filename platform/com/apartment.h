// The process's COM state shared by the apartment calls and class creation.
#pragma once

namespace hb::com {

// Whether some thread of the process has COM initialised.
bool initialized_anywhere();
// Whether the calling thread has called OleInitialize (and not yet undone it).
bool ole_initialized_here();
// Frees every loaded server whose DllCanUnloadNow agrees.
void free_unused_servers();

}  // namespace hb::com
