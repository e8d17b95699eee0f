// Message tables (MESSAGE_RESOURCE_DATA) of modules: the bounded reader that
// FormatMessageA and the event log use, and the source of a loaded module's
// table, which the resources part installs at the attach.
#pragma once

#include <cstdint>
#include <string>

#include "win/types.h"

namespace hb {

enum class message_lookup { found, missing, damaged };

// Finds message id in a table of size bytes: its text in UTF-8. Every
// count, offset and length is checked against the size; a table that
// points outside itself is damaged and nothing of it is used.
message_lookup find_message(const uint8_t* table, size_t size, DWORD id, std::string& text);

// The RT_MESSAGETABLE resource 1 of a loaded module; false when it has none.
using module_message_table_fn = bool (*)(HMODULE module, const uint8_t** table, DWORD* size);
void install_module_message_tables(module_message_table_fn fn);
bool module_message_table(HMODULE module, const uint8_t** table, DWORD* size);

}  // namespace hb
