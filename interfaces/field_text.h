// The export through which a plug-in module names the values of its own log
// columns: a log column whose display type names the module in angle
// brackets ("<dnsstore.hfp>") takes its cell texts from it.
#pragma once

#include <cstdint>

#include "interfaces/harbelt_log.h"

inline constexpr char get_field_text_name[] = "GetFieldText";

// Reads the field's value from record (get_field by id) and writes its text:
// 0, or E_POINTER for a null text, 1 for a field id the module does not
// convert, E_OUTOFMEMORY when the text does not fit, or the record set's
// error. Callers pass a fifth argument, the column's definition flags,
// which modules may leave unread: the C calling convention lets a callee
// declared with the first four take the call.
using get_field_text_fn = int32_t (*)(harbelt_log* record, int32_t field_id, char* text,
                                      int32_t text_size, int32_t flags);
