// The parsed record's limits and the texts an event shows of it.
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "dns_record_cache.h"

namespace {

std::string address_text(uint32_t a) {
  char text[16];
  std::snprintf(text, sizeof text, "%d.%d.%d.%d", a & 0xFF, a >> 8 & 0xFF, a >> 16 & 0xFF, a >> 24);
  return text;
}

// A name of at most the limit's length, with its NUL within reach.
bool name_fits(const char* name) { return name && strnlen(name, dns_cache_limits::max_name + 1) <= dns_cache_limits::max_name; }

}  // namespace

bool dns_parsed_valid(const dns_parsed_record& parsed, bool address_form) {
  if (parsed.count > dns_cache_limits::max_parsed_count) return false;
  if (!address_form) return name_fits(parsed.host_name());
  const char* name = parsed.names();
  for (uint32_t i = 0; i < parsed.count; ++i) {
    // Each name is checked before strlen steps over it, so the walk does not run past an overlong
    // name.
    if (!name_fits(name)) return false;
    name += std::strlen(name) + 1;
  }
  return true;
}

// A record that fails the check leaves host and ip untouched; after that point both are rebuilt
// from scratch, with "*" for a side that stays empty.
bool dns_parsed_texts(const dns_parsed_record& parsed, bool address_form, std::string& host, std::string& ip) {
  if (!dns_parsed_valid(parsed, address_form)) return false;
  host.clear();
  ip.clear();
  if (!address_form) {
    host = parsed.host_name();
    for (uint32_t i = 0; i < parsed.count; ++i) ip += (i ? ", " : "") + address_text(parsed.addresses()[i]);
    if (ip.empty()) ip = "*";
    return true;
  }
  ip = address_text(parsed.address);
  std::unordered_set<std::string> seen;
  const char* name = parsed.names();
  for (uint32_t i = 0; i < parsed.count; ++i, name += std::strlen(name) + 1) {
    // Repeated names are shown once: "a", "b", "a" gives "a, b". The step to the next name sits in
    // the loop header, so continue still advances.
    if (!seen.insert(name).second) continue;
    host += (seen.size() == 1 ? "" : ", ") + std::string(name);
  }
  if (host.empty()) host = "*";
  return true;
}
