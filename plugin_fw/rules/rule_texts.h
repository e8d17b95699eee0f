// The UTF-16 texts of the rule model: copies, comparison and their storage
// form. Used by the rule classes only.
#pragma once

#include "interfaces/rule_storage.h"

// A new copy, or null for null.
char16_t* copy_rule_text(const char16_t* text);
// Both null 0; this present and the other null -1; this null 1; else the
// order of the code units.
int compare_rule_texts(const char16_t* a, const char16_t* b);
// The text with its zero, or a value of 0 bytes for null.
void store_rule_text(rule_storage* storage, rule_storage::section section, const char* key,
                     const char16_t* text);
// The stored text, always ending in a zero whatever its stored length; null
// when the value is missing or has no bytes.
char16_t* load_rule_text(rule_storage* storage, rule_storage::section section, const char* key);
