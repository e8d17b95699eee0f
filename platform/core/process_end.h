// A normal end of the process (return from main, exit, ExitProcess): the
// layer's own threads stop, then each module still loaded hears of it in
// its DllMain. Used by the loader, ExitProcess and the parts that run
// threads of their own.
#pragma once

namespace hb {

// Registers a stop of one of the layer's threads, run once before the
// modules are detached; it returns when the thread has stopped.
void stop_at_process_end(void (*stop)());
// Once per process: the layer's stops, then DLL_PROCESS_DETACH with a
// non-null reserved argument for every module still loaded, the last
// attached first.
void detach_modules_at_process_end();

}  // namespace hb
