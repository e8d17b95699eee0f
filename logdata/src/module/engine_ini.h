// Reading and writing "hb_data.ini". Every setting is written back as soon
// as it is read, so the file always shows the values in force.
#pragma once

#include "base/string.h"

// The value (at most 511 bytes), written back so that the key exists
// afterwards; "" when the .ini path cannot be formed. A longer value comes
// cut and is not written back: the file keeps it whole.
_string ini_read_string(const char* section, const char* key, const char* def);
bool ini_write_string(const char* section, const char* key, const char* value);
// Deletes a key (null value).
bool ini_delete_key(const char* section, const char* key);
// Reads without writing back.
_string ini_peek_string(const char* section, const char* key, const char* def, int size = 512);

// A boolean read with the system's spellings: an unrecognised or missing
// value gives def; written back in the form found ("yes"/"no" otherwise).
bool ini_read_flag(const char* section, const char* key, bool def);
// Writes value in the form of the value that is there now.
bool ini_write_flag(const char* section, const char* key, bool value);
// An integer read and written back.
int ini_read_int(const char* section, const char* key, int def);

// [Connection] "ShowError": false only for "no", "0", "false", "n".
bool get_show_error();
void set_show_error(bool show);
