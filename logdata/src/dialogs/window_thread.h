// The thread that shows the engine's dialogs: the host's window thread, or
// the viewer's. Work that a writer or worker thread asks of it goes through
// a message-only window of the engine living on that thread. Used by the
// cleaner (its run dialog) and the database (the start-up repair).
#pragma once

#include <functional>

// Makes the calling thread the dialogs' thread: the first thread that gives
// the engine a dialog parent, once per process.
void adopt_window_thread();
// Destroys the window when called on its thread (detach, tests).
void release_window_thread();
// Whether a dialogs' thread was adopted and the caller is on it.
bool in_window_thread();
// Runs work on the dialogs' thread: at once when called there, else sent
// (wait: the caller waits for it) or posted. False when no thread was
// adopted, and then work does not run.
bool run_on_window_thread(std::function<void()> work, bool wait);
