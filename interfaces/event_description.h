// The list of value names a firewall plug-in gives for the codes its log
// columns hold, asked of its harbelt_plugin by identifier; hb_log's number
// lookup filter shows the names instead of the codes.
#pragma once

#include <cstdint>

#include <windows.h>

inline constexpr GUID IID_event_description = {
    0x5a7c3e20, 0x14d9, 0x4b6e, {0x8f, 0x02, 0x7d, 0x31, 0xc4, 0x9a, 0x60, 0x11}};

// One entry: the code, and its name cut to the caller's buffer.
struct event_name_record {
  int32_t value = 0;
  char* name = nullptr;
  int32_t name_size = 0;
};

class event_description {
 public:
  // The first position; 0 when the list is empty. The field id is not read.
  virtual intptr_t get_first(int32_t field_id) = 0;
  // Fills the record for the position and answers the next one, 0 after the
  // last.
  virtual intptr_t get_next(int32_t field_id, intptr_t position, event_name_record* record) = 0;

 protected:
  ~event_description() = default;
};

// The plug-in entry of a firewall plug-in module; the caller owns the one
// reference.
inline constexpr char get_harbelt_plugin_name[] = "get_harbelt_plugin";
