// hb_log's small helpers for its tree, grid and filters: the resource
// instance, icon specs and comma lists of "hb_log.ini", system error boxes,
// unique names for new filter views, and the parts of the grid's SQL texts.
#pragma once

#include <windows.h>

#include "base/ini.h"
#include "base/string.h"

// The instance whose string table, dialogs and icons hb_log uses.
HINSTANCE get_resource_instance();

// "file, index": the file part before the first comma (kept as written when
// it holds ":", else resolved through the Paths key) into path, of MAX_PATH
// bytes, and the number after it. False for a missing argument, no comma,
// nothing before it, or a file part too long for path.
bool parse_icon_spec(const char* spec, char* path, int* index);

// Appends the pieces between commas (at most 1023 characters of text),
// trimmed of spaces; empty pieces are dropped. True when list holds an
// entry afterwards.
bool parse_comma_list(const char* text, string_list& list);

// The system's text for an error code in an error box; nothing for 0.
void show_system_error(DWORD code, HWND parent, const char* title);

// The first of prefix0, prefix1 ... that no section of "hb_log.ini" is
// named exactly; "" for a null prefix or one too long to number.
_string unique_section_name(const char* prefix);
// The first of "name #0", "name #1" ... that no display name of
// "hb_log.ini" equals without case; a name over 1000 characters comes back
// unchanged; "" for a null name.
_string unique_display_name(const char* name);

// The first place at or after from where word stands outside the string
// literals ('...' or "...", a doubled quote reads the same) of the text
// that begins at sql; null when none. Filter values never split a query.
const char* find_sql_word(const char* sql, const char* word, const char* from = nullptr);
// A query without " join " or " group " and with at most one " where "
// (keywords in lower case, one blank each side, outside literals).
bool is_plain_query(const char* sql);
// A plain query without " order ".
bool is_plain_unordered_query(const char* sql);
// The text before " where " or " order by ", what follows " where " up to
// " order by ", and what follows " order by " (each outside literals). False for null and when
// " order by " comes before " where ".
bool split_sql(const char* sql, _string& head, _string& where, _string& order);
