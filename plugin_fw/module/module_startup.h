// The start-up every plug-in module runs when it is loaded (the class
// library's application start of attachguard, the DllMain of the content
// modules): the host runtime, the module object, the common controls, the
// executable's name, the module's resources in the product's language and
// its entry under the product's Paths key.
#pragma once

#include <windows.h>

// Runs the start-up for the module's instance; build is the module's build
// number, the resource scripts' macro "build".
void start_plugin_module(HINSTANCE instance, const char* build);
