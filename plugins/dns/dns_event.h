// DnsCacheEvent: one DNS cache event as the record the host's event list and
// the log table "dns_log" take, and the texts of its columns. Used by the
// plug-in object, its GetFieldText export and their tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "interfaces/event_info.h"

// Event types, stored in the log's "Event Type" field.
namespace dns_event_type {
constexpr uint32_t new_record = 0;
constexpr uint32_t record_deleted = 1;
constexpr uint32_t cache_hit = 2;
constexpr uint32_t cannot_cache = 3;
}  // namespace dns_event_type

// The string naming an event type; 0 (the empty text) for another value.
UINT dns_event_text_id(uint32_t type);

// An IPv4 address (first octet in the lowest byte) as "a.b.c.d".
std::string dns_address_text(uint32_t address);
// The IP text of a host name's record: its addresses joined by ", "; "*"
// for none.
std::string dns_addresses_text(const uint32_t* addresses, size_t count);
// The host text of an address's record: its names, each once, in order,
// joined by ", "; "*" for none.
std::string dns_names_text(const std::vector<std::string>& names);

class DnsCacheEvent : public IEventInfo {
 public:
  // strings: the module whose string table names the event types.
  explicit DnsCacheEvent(HINSTANCE strings) : strings(strings) {}
  virtual ~DnsCacheEvent() = default;

  // 465 the type's text, 477 the host text, 470 the IP text, 464 the time
  // in the user's locale, "" otherwise; valid until the next call on any
  // record.
  const char* get_text(UINT column) override;

  uint8_t kind = 1;
  double time = 0;  // an automation date
  uint8_t reserved = 0;
  uint32_t type = 0;
  std::string ip;
  std::string host;

 private:
  HINSTANCE strings;
};
