// The engine's dialogs as the database object, the cleaner, the plug-in
// face and the module's exports reach them. Each first points the dialog
// framework at the engine module's resources when the process has not set
// them up itself.
#pragma once

#include <memory>

#include <windows.h>

#include "connection/database_parts.h"

class database;
class db_cleaner;
class cleaner_run_dialog;

// The repair progress dialog over owner's database.
std::unique_ptr<repair_dialogs_link> make_repair_dialogs(database* owner);
// The repair settings dialog (engine command 336, export "remote_repair"),
// modal over parent; its end code.
int run_engine_repair_dialog(HWND parent);
// The cleanup settings dialog (engine command 337, export
// "remote_cleaner_options"), modal over parent; its end code.
int run_engine_cleaner_options(HWND parent);
// The run dialog of a cleaner's analysis, modeless over parent; null when it
// cannot be made.
std::unique_ptr<cleaner_run_dialog> open_engine_run_dialog(db_cleaner& cleaner, HWND parent);
// Points the dialog framework at the engine module's resources when the
// process has not set them up itself.
void bind_engine_dialogs();
