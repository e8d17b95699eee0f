// The start-up of every module: the language code from the registry, the
// macros of "rc_macro.lst" beside the module, and the translation and
// rewrite of the module's own resources.
#pragma once

#include <string>

#include <windows.h>

#include "base/resources/resource_set.h"

// The language code: the default value of HKLM
// "Software\Quellor\Harbelt Firewall\Language", lower-cased, when it is 1-9
// characters of a-z, 0-9, '_' or '-'; "en" otherwise.
std::string read_language_code();
bool is_valid_language_code(const std::string& code);

// The module's own resource set (one per module: the library is linked
// into each module with hidden symbols).
_resource_set& module_resource_set();

// Reads the language code, loads "rc_macro.lst" from the module's folder
// and rewrites the module's resources; called once from DllMain or main.
// The results do not stop the start-up.
void load_module_resources(HINSTANCE instance);

// The image view of a loaded module, and the platform's memory for it.
bool module_resource_image(HINSTANCE instance, resource_image& image);
image_memory& platform_image_memory();
