// hb_log's binding to the logging database engine: the host's, else
// "hb_data.dll" loaded from hb_log's own folder and asked for harbelt_data2
// through its plug-in entry, else the COM class "Harbelt.Database"; every
// user of the log database takes the engine from here.
#pragma once

#include "interfaces/harbelt_core.h"
#include "interfaces/harbelt_data.h"

// Binds the engine when none is bound and opens its connection: 0 when an
// engine is bound (and open, when this call bound it); 1 once an open has
// failed in this process; otherwise the result of the open.
int bind_data_engine();
// Whether an engine is bound, open or not.
bool data_engine_bound();
// The host of the current plug-in object, which may supply the engine;
// null when there is none.
harbelt_core* current_plugin_host();
// Releases the engine and frees the module this binding loaded. An open
// that failed stays failed.
void unbind_data_engine();

// The bound engine with one reference added for the caller, connected on
// demand; null when none is bound or an open has failed. A connect that
// fails here still hands the engine to this caller; later calls get null.
harbelt_data2* get_log_database();
// The bound engine with one reference added, only while its connection is
// open; never connects.
harbelt_data2* get_open_log_database();

// Releases an engine reference and clears the pointer.
inline void release_log_database(harbelt_data2*& engine) {
  if (engine) engine->Release();
  engine = nullptr;
}
