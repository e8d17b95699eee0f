// The engine's message boxes belong to the host's window thread: one asked
// for on a worker (the cleaner's threads, the log-access server) waits
// until the window thread shows the boxes that are due.
#pragma once

#include <windows.h>

// Shows the box now on the window thread; elsewhere keeps it for later and
// answers IDOK.
int show_engine_box(const char* text, const char* caption, UINT type);
// Shows the boxes kept for the window thread; none elsewhere.
void show_deferred_boxes();
// Whether the calling thread is the one that loaded the engine.
bool on_engine_window_thread();
