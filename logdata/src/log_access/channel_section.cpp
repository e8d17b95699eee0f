// Reading a message number that the engine publishes in its section.
#include "log_access/channel_section.h"

#include <cstring>

#include "interfaces/log_access_protocol.h"

int64_t read_message_number(const char* name) {
  channel_section section;
  if (!section.open(name, number_layout::size, false) || !section.lock(0)) return -1;
  uint32_t number = 0;
  std::memcpy(&number, section.data() + number_layout::number, sizeof number);
  section.unlock();
  return number;
}
