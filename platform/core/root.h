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

}  // namespace hb
