// The feed's DNS lines: the driver double's events, the malformed-request event and the driver's start.
#include "host_feed_dns.h"

#include <cstring>

#include "host_record.h"
#include "interfaces/harbelt_plugin.h"
#include "interfaces/host_event_record.h"

namespace {

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string item; std::getline(in, item, ',');)
    if (!item.empty()) out.push_back(item);
  return out;
}

// "a.b.c.d:port"; false for anything else.
bool parse_endpoint(const std::string& text, uint32_t& address, uint16_t& port) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos || !dns_parse_address(text.substr(0, colon), address)) return false;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str() + colon + 1, &end, 10);
  if (*end != '\0' || colon + 1 == text.size() || value > 0xFFFF) return false;
  port = static_cast<uint16_t>(value);
  return true;
}

void stamp(dns_driver_double& driver) {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  driver.time_low = now.dwLowDateTime;
  driver.time_high = now.dwHighDateTime;
}

// The detection event: the record's 16 bytes, then the addresses at 20 and
// 24, the ports at 28 and 30, the code at 44 and byte 49.
bool malformed(std::vector<hosted_plugin>& plugins, std::istringstream& words) {
  std::string source, destination, code_text;
  unsigned byte49 = 4;
  if (!(words >> source >> destination >> code_text)) return false;
  words >> byte49;
  uint32_t src = 0, dst = 0;
  uint16_t src_port = 0, dst_port = 0;
  char* end = nullptr;
  const unsigned long code = std::strtoul(code_text.c_str(), &end, 10);
  if (!parse_endpoint(source, src, src_port) || !parse_endpoint(destination, dst, dst_port) || *end != '\0' ||
      byte49 > 255)
    return false;
  std::vector<uint64_t> storage(8, 0);
  auto* event = new (storage.data()) host_event_record;
  event->code = 3;
  event->category = 1;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  event->time_low = now.dwLowDateTime;
  event->time_high = now.dwHighDateTime;
  auto* bytes = reinterpret_cast<unsigned char*>(event);
  const uint32_t detection = static_cast<uint32_t>(code);
  std::memcpy(bytes + 20, &src, 4);
  std::memcpy(bytes + 24, &dst, 4);
  std::memcpy(bytes + 28, &src_port, 2);
  std::memcpy(bytes + 30, &dst_port, 2);
  std::memcpy(bytes + 44, &detection, 4);
  bytes[49] = static_cast<unsigned char>(byte49);
  for (hosted_plugin& hosted : plugins)
    if (hosted.plugin) send_command(hosted, plugin_command::host_event, event, 0, " (category 1 code 3)");
  return true;
}

}  // namespace

bool run_dns_line(host_services& host, std::vector<hosted_plugin>& plugins, const std::string& verb,
                  std::istringstream& words) {
  if (verb == "driver-start") {
    for (hosted_plugin& hosted : plugins)
      if (hosted.plugin) send_command(hosted, plugin_command::driver_started, nullptr, 0);
    return true;
  }
  if (verb != "dns") return false;
  std::string operation, first, second;
  words >> operation >> first;
  words >> second;
  dns_driver_double& driver = host.dns_driver;
  stamp(driver);
  uint32_t address = 0;
  if (operation == "new" && !first.empty()) {
    std::vector<uint32_t> addresses;
    for (const std::string& a : split_list(second)) {
      if (!dns_parse_address(a, address)) return false;
      addresses.push_back(address);
    }
    hb::host::record_call("dns new " + first + " -> id " + std::to_string(driver.new_record(first, addresses)));
    return true;
  }
  if (operation == "new-ptr" && dns_parse_address(first, address)) {
    const uint32_t id = driver.new_ptr(address, split_list(second));
    hb::host::record_call("dns new-ptr " + first + " -> id " + std::to_string(id));
    return true;
  }
  if ((operation == "hit" || operation == "removed") && !first.empty()) {
    const bool found = operation == "hit" ? driver.hit(first) : driver.removed(first);
    hb::host::record_call("dns " + operation + " " + first + " -> " + (found ? "reported" : "no such record"));
    return true;
  }
  if (operation == "cannot" && dns_parse_address(first, address)) {
    driver.cannot(address);
    hb::host::record_call("dns cannot " + first + " -> reported");
    return true;
  }
  if (operation == "malformed") {
    std::istringstream rest(first + " " + second + " " + std::string(std::istreambuf_iterator<char>(words), {}));
    return malformed(plugins, rest);
  }
  return false;
}
