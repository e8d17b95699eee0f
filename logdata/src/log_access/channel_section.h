// A named section of the log-access channel guarded by its mutex ("mutex_"
// + its name), held by the engine: the base library's shared_section,
// closed with its holder. The objects are private to the user (the
// platform creates every named object so).
#pragma once

#include <cstdint>

#include <windows.h>

#include "base/module.h"

class channel_section : public shared_section {
 public:
  channel_section() = default;
  ~channel_section() { close(); }
  channel_section(const channel_section&) = delete;
  channel_section& operator=(const channel_section&) = delete;

  uint8_t* data() const { return static_cast<uint8_t*>(view); }
};

// The 4-byte number of a message-number section; -1 when missing or busy.
int64_t read_message_number(const char* name);
