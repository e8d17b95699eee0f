// The one door through which hb_log's own tests and benchmarks reach its
// process-wide state. Nothing in hb_log calls these.
#pragma once

#include <windows.h>

#include "interfaces/harbelt_data.h"

// The module as the test gives it: strings and icons from instance; the
// folder (with its trailing separator) holds "hb_log.ini" and is where
// hb_data and hb_ctrls are loaded from.
void log_test_set_module(HINSTANCE instance, const char* folder);
// Binds this engine (a reference is added) in place of the bound one;
// null binds none. A module the binding loaded stays loaded; a failed open
// is forgotten.
void log_test_bind_engine(harbelt_data2* engine);
// Back to a fresh load: engine unbound, failed open forgotten, caches
// emptied, hb_cmn and hb_ctrls forgotten, once-read settings read again.
void log_test_reset();
