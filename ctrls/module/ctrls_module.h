// What every part of hb_ctrls shares about its own module: its instance,
// folder and texts, its message boxes and the host runtime it looks up.
#pragma once

#include <string>

#include <windows.h>

// hb_ctrls' own instance (its resources), set at start-up.
HINSTANCE ctrls_instance();
void set_ctrls_instance(HINSTANCE instance);
// The folder of hb_ctrls' own file, with its trailing separator.
std::string ctrls_folder();
// String id of hb_ctrls' string table; empty when missing.
std::string ctrls_text(UINT id);
// An OK box titled with the application's title; the caller runs under
// hb_ctrls' module state.
void ctrls_message(const std::string& text);
// Keeps the host engine's runtime when "engine.dll" is already loaded in
// the process (it is never loaded from here).
void look_up_host_runtime();
