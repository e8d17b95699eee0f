// The text helper that the log columns and the rule editors share with the
// address lists.
#pragma once

#include "base/string.h"

// text without its leading and trailing blanks (spaces and tabs); a null
// text gives an empty string.
_string trim_string(const char* text);
