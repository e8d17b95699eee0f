// What the logging engine keeps in a machine root, as hbinfo shows it.
// Used by hbinfo.cpp.
#pragma once

// Prints the engine's data source, its database file with its size, the
// tables with their record counts, and whether a host runs on this root.
void show_engine_state();
// Prints each table of the engine's database with its columns, each column
// with the caption the engine keeps for it in "hb_data.ini" beside the
// database; false when there is no database to read.
bool show_columns();
