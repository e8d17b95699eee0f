// The host's feed: "web-size" lines, a size-blocked picture reported to every plug-in.
#include "host_feed_sizes.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

#include <windows.h>

#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_event_record.h"

namespace {

constexpr uint8_t kWebCategory = 6;

bool number(const std::string& text, unsigned long limit, unsigned long& out) {
  if (text.empty() || text[0] == '-') return false;
  char* end = nullptr;
  out = std::strtoul(text.c_str(), &end, 10);
  return *end == '\0' && out <= limit;
}

}  // namespace

bool run_web_size_line(const std::string& line, std::vector<hosted_plugin>& plugins) {
  std::istringstream words(line);
  std::string verb, request, code, width, height, address;
  words >> verb >> request >> code >> width >> height >> address;
  if (verb != "web-size" || address.empty()) return false;
  unsigned long id = 0, event_code = 0, w = 0, h = 0;
  if (!number(request, 0xFFFFFFFFul, id) || !number(code, 0xFF, event_code) ||
      !number(width, 0xFFFF, w) || !number(height, 0xFFFF, h))
    return false;
  // The record, then the two 16-bit sizes and the address with its NUL.
  std::vector<char> bytes(sizeof(host_event_record) + 4 + address.size() + 1, '\0');
  host_event_record head;
  head.code = static_cast<uint8_t>(event_code);
  head.category = kWebCategory;
  head.request_id = static_cast<uint32_t>(id);
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  head.time_low = now.dwLowDateTime;
  head.time_high = now.dwHighDateTime;
  std::memcpy(bytes.data(), &head, sizeof head);
  const uint16_t sizes[2] = {static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
  std::memcpy(bytes.data() + sizeof head, sizes, sizeof sizes);
  std::memcpy(bytes.data() + sizeof head + sizeof sizes, address.c_str(), address.size() + 1);
  for (hosted_plugin& hosted : plugins)
    send_command(hosted, plugin_command::host_event, bytes.data(), 0, " (web-size " + code + ")");
  return true;
}
