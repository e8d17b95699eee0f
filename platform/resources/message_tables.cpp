// The message table of a loaded module, as FormatMessageA reads it.
#include "resources/message_tables.h"

#include "core/message_table.h"
#include "resources/lookup.h"

namespace hb::res {
namespace {

bool module_table(HMODULE module, const uint8_t** table, DWORD* size) {
  auto found = find_resource(module, RT_MESSAGETABLE, MAKEINTRESOURCEA(1));
  if (!found) return false;
  *table = found->data();
  *size = found->size();
  return true;
}

}  // namespace

void install_message_tables() { install_module_message_tables(module_table); }

}  // namespace hb::res
