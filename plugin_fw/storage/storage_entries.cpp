// The name nodes of the in-memory settings storage.
#include "plugin_fw/storage/storage_entries.h"

#include <cstring>
#include <new>

_entry_name* _entry_name::make(const char* text, uint32_t length) {
  // The extra byte is for the NUL added below, so text needs no terminator, and length 0 gives an
  // empty name.
  void* block = ::operator new(sizeof(_entry_name) + length + 1);
  char* copy = static_cast<char*>(block) + sizeof(_entry_name);
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return new (block) _entry_name(copy);
}

_entry_name::~_entry_name() {
  entries.clear();
}
