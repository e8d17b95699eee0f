// The name nodes of the in-memory settings storage.
#include "plugin_fw/storage/storage_entries.h"

#include <cstdlib>
#include <cstring>

_entry_name::_entry_name(const char* text, uint32_t length) {
  name = static_cast<char*>(std::malloc(size_t{length} + 1));
  if (length) std::memcpy(name, text, length);
  name[length] = '\0';
}

_entry_name::~_entry_name() {
  entries.clear();
  std::free(name);
}
