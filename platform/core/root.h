// The emulated machine's root folder, as the layer's parts see it.
#pragma once

#include <sys/types.h>

#include <string>

namespace hb {

const std::string& root_dir();
const std::string& runtime_dir();
const std::string& windows_dir();

// A short tag derived from the root path, so that POSIX names (shared memory,
// semaphores) of different roots never meet.
const std::string& root_tag();

// Makes a folder of the layer inside the root, or checks the one there: a
// folder (not a link) owned by this user that no other user may write. A
// new folder gets `mode`. Returns "" when the folder may be used, else the
// reason it may not.
std::string prepare_root_folder(const std::string& path, mode_t mode);
// The same, ending the program with the reason when the folder may not be
// used: a root another user could plant is never used.
void require_root_folder(const std::string& path, mode_t mode);
// Ends the program (exit code 1) with one line that names the folder or file
// of the root that cannot be used and why. Nothing of the layer is usable
// without its root, so no caller could go on.
[[noreturn]] void root_unusable(const std::string& path, const std::string& reason);
// The reason of an errno as a message says it ("permission denied").
std::string errno_reason(int err);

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
