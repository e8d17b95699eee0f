// The emulated machine's root folder, as the layer's parts see it.
#pragma once

#include <string>

namespace hb {

const std::string& root_dir();
const std::string& runtime_dir();
const std::string& windows_dir();

// A short tag derived from the root path, so that POSIX names (shared memory,
// semaphores) of different roots never meet.
const std::string& root_tag();

// A higher part that keeps files in the root (the ODBC set-up) installs
// their preparation at the platform attach; it runs once the root's folders
// exist (at once when they already do).
void install_root_preparation(void (*prepare)(const char* root));

// A higher part that enters a system library in the machine (the ODBC set-up
// enters the Access driver in the registry) installs at the platform attach
// what runs when a program first loads one of the aliased system libraries.
void install_system_library_load(void (*first_load)());
void system_library_loading();

}  // namespace hb
