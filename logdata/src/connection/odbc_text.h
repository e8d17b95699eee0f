// Texts of ODBC diagnostics and installer errors, and the one-value
// statements the engine shares.
#pragma once

#include <cstdint>

#include "base/string.h"
#include "connection/odbc_defs.h"

// "%s(%d), %s" per diagnostic record, records separated by CR LF; native
// errors land in natives[0..capacity). Native errors -1601 and -1605 ask the
// user, once, to repair the database.
_string diagnostics_text(SQLSMALLINT type, SQLHANDLE handle, SQLINTEGER* natives = nullptr, int capacity = 0);
// Whether one of the handle's diagnostic records has this SQLSTATE.
bool has_sql_state(SQLSMALLINT type, SQLHANDLE handle, const char* state);
// Whether one of the handle's diagnostic records carries one of the Access
// driver's codes for a damaged database file (-1601, -1605, -1028, -1206).
// Reading the records shows nothing to the user.
bool reports_damage(SQLSMALLINT type, SQLHANDLE handle);
// The diagnostics as one hb_data.log line, and with show_box an error box.
void log_diagnostics(SQLSMALLINT type, SQLHANDLE handle, bool show_box, const char* prefix);
// Reads the installer's error records into hb_data.log; the last message.
_string installer_errors_text();

// A statement run on a static cursor and positioned on its first row, or
// null; the caller frees it with close_statement.
SQLHSTMT open_static_statement(SQLHDBC connection, const char* statement);
void close_statement(SQLHSTMT statement);

uint32_t count_records(SQLHDBC connection, const char* table);
int32_t select_long(SQLHDBC connection, const char* table, const char* expression);
double select_double(SQLHDBC connection, const char* table, const char* expression);
uint32_t sum_record_sizes(SQLHDBC connection, const char* table);
