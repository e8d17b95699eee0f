// The per-connection state of the mail the host scans (message_data) and the
// two maps keyed by the connection id that the plug-in object keeps. Used by
// CFileProtect's mail processing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include <windows.h>

#include "base/compare.h"
#include "base/tree.h"

struct message_data {
  explicit message_data(uint32_t connection_id) : connection_id(connection_id) {}
  static void free(message_data* data) { delete data; }

  uint32_t connection_id;
  std::string sender = "?Sender";  // the decoded value of the last "FROM" line
  uint8_t attachment_pending = 0;  // an attachment started and not yet ended
};

inline void free_name(char* name) {
  std::free(name);
}

using connection_map = _map_t<message_data*, DWORD, cmp_unsigned, &message_data::free>;
// The raw, still encoded name of the last name parameter per connection.
using name_map = _list_map_t<char*, DWORD, cmp_unsigned, &free_name>;
