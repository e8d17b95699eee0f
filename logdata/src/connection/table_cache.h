// The engine's picture of the log database: every table with its cleanup
// limits and description and its columns with field ids, type codes,
// captions and flags, held in the table records that clients read
// (engine_records.h), and what the engine does with them.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "base/string.h"
#include "connection/settings_values.h"
#include "interfaces/engine_records.h"

using index_name_list = _list_t<_string>;

// Case-insensitive lookups; null when absent.
raw_table_info* find_table(const table_list& tables, const char* name, table_node** node = nullptr);
raw_column_info* find_column(const raw_table_info* table, const char* name, column_node** node = nullptr);
raw_column_info* find_column_by_id(const raw_table_info* table, int32_t field_id, column_node** node = nullptr);
// Fills the descriptor as its flags ask; false without table or descriptor.
bool fill_table_descriptor(const raw_table_info* table, table_descriptor* descriptor, uint32_t flags);

// Settings entries: [PurgeTable] <table> and [ColumnInfo] <column>.
void read_purge_entry(raw_table_info* table);
void read_column_entry(raw_column_info* column);
// The table a statement reads: the word after " from " of a select, or the
// whole text; "" when there is none.
_string table_of_statement(const char* statement);
