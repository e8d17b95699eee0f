// The [PurgeTable] texts of "hb_data.ini" as the cleaner and its table
// dialog judge them. Used by db_cleaner, cleaner_table_dlg and the fuzz
// target of the engine's .ini values.
#pragma once

#include <string>

// A [PurgeTable] description is outside input: only one "delete from
// <table> where ..." statement on its own table is run.
bool is_single_delete_of(const char* statement, const char* table);
// A [PurgeTable] value the cleaner's table dialog offers to change: exactly
// two fields (empty ones skipped), at least one not 0; an entry with a
// description has more.
bool is_customizable_purge_value(const std::string& value);
