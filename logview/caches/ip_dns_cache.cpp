// Host names of IPv4 addresses from the engine's table "dns_entries".
#include <cstdio>
#include <cstring>

#include "caches/lookup_base.h"
#include "interfaces/lookup_tables.h"
#include "module/log_module.h"
#include "module/resource_ids.h"

namespace {

// Addresses as the record delivers them: the first octet in the first byte.
constexpr uint32_t loopback = 0x0100007Fu;  // 127.0.0.1
constexpr uint32_t any_address = 0;         // 0.0.0.0

// These two addresses get their names from the resources, so load asks no database for them and
// get_operand compares them by number.
bool is_fixed_address(uint32_t address) {
  return address == loopback || address == any_address;
}

}  // namespace

const char* ip_dns_cache::table_name() {
  return dns_table::name;
}
uint32_t ip_dns_cache::key_type() {
  return dns_table::address_type;
}
uint32_t ip_dns_cache::key_field_id() {
  return dns_table::address_field;
}
uint32_t ip_dns_cache::value_type() {
  return dns_table::host_type;
}
uint32_t ip_dns_cache::value_field_id() {
  return dns_table::host_field;
}

// Tries the fixed names, then the table, then falls back to dotted digits. The fallback is cached
// as well, with found left at 0.
bool ip_dns_cache::load(uint32_t key, char* buffer, uint32_t size, uint8_t* found) {
  auto* item = new lookup_item;
  item->key = key;
  if (is_fixed_address(key)) {
    item->text = load_string_resource(key == loopback ? IDS_LOCALHOST : IDS_LOCALHOST_ANY);
    item->found = 1;
    return enter(item, buffer, size, found);
  }
  _string name;
  const int read = read_name(static_cast<int32_t>(reverse_ip_bytes(key)), name);
  // A name too long to read is not cached, so the item is still owned here and must be freed;
  // item_of then gives null and a later call reads again.
  if (read < 0) {
    delete item;
    return false;
  }
  if (read > 0) {
    item->text = std::move(name);
    item->found = 1;
  } else {
    const auto* b = reinterpret_cast<const uint8_t*>(&key);
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    item->text = dotted;
  }
  return enter(item, buffer, size, found);
}

bool ip_dns_cache::get_operand(uint32_t address, bool equal, char* buffer, uint32_t size) {
  if (!buffer) return false;
  lookup_item* item = item_of(address);
  if (!item) return false;
  // A name from the database selects every address of that name.
  if (item->found && !is_fixed_address(address))
    return text_condition(item->text.c_str(), buffer, size, equal);
  char operand[24];
  int n = std::snprintf(operand, sizeof operand, equal ? "=%d" : "<>%d",
                        static_cast<int32_t>(reverse_ip_bytes(address)));
  if (n < 0 || static_cast<uint32_t>(n) + 1 > size) return false;
  std::memcpy(buffer, operand, static_cast<size_t>(n) + 1);
  return true;
}
