// The display options of the typed fields: keys of section "Settings" in
// "hb_log.ini", each written back after it is read so that the file shows
// the values in force.
#pragma once

#include "base/string.h"

// A boolean ("yes", "y", "true" in any case, "1" true; "no", "n", "false"
// in any case, "0" false; anything else def), written back in the form
// found ("1"/"0", "true"/"false", "y"/"n", else "yes"/"no"). The file is
// written only when that changes its text.
bool read_option_flag(const char* key, bool def);

// A text of at most 1023 characters (def when the key is missing), written
// back unchanged.
_string read_option_text(const char* key, const char* def);
