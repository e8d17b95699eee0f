// What the engine's settings entries set in its table records. Used by the
// table cache and the fuzz target of the engine's .ini values.
#pragma once

#include "interfaces/engine_records.h"

// A [PurgeTable] value "<first>,<second>, <description>" and a [ColumnInfo]
// value "<caption>,<hex flags>"; an empty or null value sets nothing.
void apply_purge_value(raw_table_info* table, const char* value);
void apply_column_value(raw_column_info* column, const char* value);
// The field id and type code from a name "fld_<id>_<type>"; unchanged when
// the name has fewer than three parts.
void parse_column_name(raw_column_info* column);
