// The engine's dialogs as the database object and the module's exports
// reach them.
#pragma once

#include <memory>

#include "connection/engine_links.h"

class database;

// The repair progress dialog over owner's database.
std::unique_ptr<repair_dialogs_link> make_repair_dialogs(database* owner);
// The repair settings and cleanup settings dialogs of the exports; set as
// the process's module dialogs when the engine loads.
module_dialogs_link& engine_module_dialogs();
// Points the dialog framework at the engine module's resources when the
// process has not set them up itself.
void bind_engine_dialogs();
