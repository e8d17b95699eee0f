// An event record that a plug-in hands to the host's event list (engine
// runtime command 28, wrapped in the plug-in framework's CEventContainer):
// the host asks it for the text of each of the plug-in's event columns by
// the column's caption string id. attachguard and dnsstore make them; the
// host stand-in reads them.
#pragma once

#include <cstdint>

#include <windows.h>

class IEventInfo {
 public:
  // The text of one column ("" for a column the record has no text for); it
  // lives in a buffer of the plug-in's, valid until the next call.
  virtual const char* get_text(UINT column) = 0;

 protected:
  ~IEventInfo() = default;
};

// The framework's CEventContainer as the host reads it: the class library
// object's table pointer, the record, two 32-bit zeros.
struct event_container_layout {
  const void* object_table;
  IEventInfo* info;
  uint32_t reserved[2];
};
