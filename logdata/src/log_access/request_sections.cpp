// Reading the registration and request sections that viewers write, and the single-select guard.
#include "log_access/request_sections.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "interfaces/log_access_protocol.h"

namespace {

uint32_t read_u32(const uint8_t* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

// A NUL-terminated text within capacity bytes; empty when it has no NUL.
std::string bounded_text(const uint8_t* at, uint32_t capacity) {
  const void* end = std::memchr(at, 0, capacity);
  if (!end) return {};
  return std::string(reinterpret_cast<const char*>(at), static_cast<const uint8_t*>(end) - at);
}

}  // namespace

registration_entry read_registration(const uint8_t* section) {
  registration_entry entry;
  entry.window = read_u32(section + registration_layout::window);
  entry.registering = section[registration_layout::registering] != 0;
  entry.flags = read_u32(section + registration_layout::flags);
  entry.table = bounded_text(section + registration_layout::name, channel_capacity::name);
  return entry;
}

request_entry read_request(const uint8_t* section) {
  request_entry entry;
  entry.window = read_u32(section + request_layout::window);
  entry.statement = bounded_text(section + request_layout::statement, channel_capacity::statement);
  // The payload length is the client's word: never beyond the field.
  const uint32_t length = std::min(read_u32(section + request_layout::payload_length), channel_capacity::payload);
  entry.payload.assign(section + request_layout::payload, section + request_layout::payload + length);
  return entry;
}

bool is_single_select(const char* statement) {
  if (!statement) return false;
  const char* p = statement;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  if (strncasecmp(p, "select", 6) != 0 || !std::isspace(static_cast<unsigned char>(p[6]))) return false;
  // A second statement or a comment hiding one is refused; inside a string
  // literal the same characters are text (a doubled quote closes and opens
  // the literal again, which reads the same).
  char quote = 0;
  for (const char* c = p; *c; ++c) {
    if (quote) {
      if (*c == quote) quote = 0;
      continue;
    }
    if (*c == '\'' || *c == '"') quote = *c;
    else if (*c == ';' || (c[0] == '-' && c[1] == '-') || (c[0] == '/' && c[1] == '*')) return false;
  }
  return quote == 0;
}
