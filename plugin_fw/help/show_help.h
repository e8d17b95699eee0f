// The plug-ins' help launcher: opens a topic of the calling module's
// compiled help file through the help program "docopen", handing the
// address to the running program or starting it with the address. The
// statistics pane opens its "about" topic through it.
#pragma once

#include <cstddef>

#include <windows.h>

// Opens the topic ("about", "rules.htm") of the module's help file. The
// parent is used only for the diagnostic box of trace flag 8; window is not
// used. False when the help program has to be started and the engine
// library's RunProcess cannot be found, or when the address would be
// longer than a path may be.
bool show_help(HINSTANCE module, HWND parent, const char* topic, const char* window);

// The help address of a topic into out: the help file is the module's file
// name with the extension ".chm" in the "help" folder beside executable (the
// executable's own folder when there is none), then "::/", the topic and
// ".htm" when the topic has no ".", all in lower case. False when a path
// does not fit MAX_PATH or out.
bool make_help_address(const char* executable, const char* module_path, const char* topic, char* out,
                       size_t size);

// How long the request message waits for the help program (500 ms); tests
// on a loaded machine wait longer.
void set_help_request_timeout(UINT milliseconds);
