// The DNS cache traffic between the firewall host and the DNS cache
// plug-in: the message the host delivers with command 39 for each event of
// its driver's cache, the new record's data, the parsed record, and the
// category-4 requests the plug-in sends back through the rule service.
// The host and its driver are outside the system: the stand-in host builds
// these, the plug-in reads them as outside input.
#pragma once

#include <cstddef>
#include <cstdint>

// Message types.
namespace dns_message_type {
constexpr uint32_t cannot_cache = 3;
constexpr uint32_t cache_hit = 4;
constexpr uint32_t new_record = 5;
constexpr uint32_t record_removed = 6;
}  // namespace dns_message_type

// The message's header: the counter the event counts into and the event
// time as the host keeps it (two 32-bit halves, low first).
struct dns_message_header {
  uint16_t reserved = 0;
  uint8_t counter = 0;
  uint8_t reserved3 = 0;
  uint32_t time_low = 0;
  uint32_t time_high = 0;
};
static_assert(sizeof(dns_message_header) == 12 && offsetof(dns_message_header, counter) == 2);

// The parsed record: 24 bytes of fixed fields, then, in the name form, a
// pointer to the host name followed by the count addresses, and in the
// address form the count names inline, each with its NUL. Addresses are
// IPv4 with the first octet in the lowest byte.
struct dns_parsed_record {
  uint32_t record_id = 0;
  uint32_t reserved[3] = {};
  uint32_t count = 0;    // addresses (name form) or names (address form)
  uint32_t address = 0;  // the address form's address

  const unsigned char* tail() const { return reinterpret_cast<const unsigned char*>(this) + sizeof *this; }
  unsigned char* tail() { return reinterpret_cast<unsigned char*>(this) + sizeof *this; }
  const char* host_name() const { return *reinterpret_cast<const char* const*>(tail()); }
  const uint32_t* addresses() const { return reinterpret_cast<const uint32_t*>(tail() + sizeof(const char*)); }
  const char* names() const { return reinterpret_cast<const char*>(tail()); }
};
static_assert(sizeof(dns_parsed_record) == 24 && offsetof(dns_parsed_record, count) == 16);

// Bytes of the name form's tail before the addresses, and of each address.
inline constexpr size_t dns_parsed_name_tail = sizeof(const char*);

// The data of a new record (type 5): the record id, the restored flag (the
// driver re-created a record the plug-in sent it from its cache file) and
// the raw record. Read as bytes: the length comes with the message.
namespace dns_message_data {
constexpr size_t record_id = 0;  // u32
constexpr size_t restored = 4;   // u8
constexpr size_t raw = 5;        // the raw record, length - 5 bytes
// Of the raw record: the record type, big-endian (1: an address record,
// kept in the name form), and the NUL-terminated host name.
constexpr size_t raw_type = 4;  // u16
constexpr size_t raw_name = 8;
constexpr uint16_t address_record = 1;
}  // namespace dns_message_data

// The data of a record that could not be cached (type 3): the address at
// bytes 4-7, first octet in the lowest byte.
namespace dns_cannot_cache_data {
constexpr size_t address = 4;
constexpr size_t size = 8;
}  // namespace dns_cannot_cache_data

// Command 39's data, valid during the call.
struct dns_cache_message {
  uint32_t type = 0;
  const dns_message_header* header = nullptr;
  const unsigned char* data = nullptr;
  uint32_t length = 0;  // of the data of a new record (type 5); unset for the others
  const dns_parsed_record* parsed = nullptr;
  uint32_t address_form = 0;  // nonzero: the parsed record is in the address form
};

// The plug-in's driver requests: send_record category 4 and its codes.
namespace dns_request {
constexpr int category = 4;
constexpr int restore_record = 1;    // the raw record, at most 512 bytes
constexpr int remove_record = 2;     // the record's name with its NUL
constexpr int reload_start = 3;      // one byte 0
constexpr int add_exclusion = 8;     // a site name with its NUL
constexpr int clear_exclusions = 9;  // no data
constexpr int block_invalid = 10;    // one byte
constexpr int detection = 12;        // 13 bytes: u8 0, u32 0, u32 level, u32 length
constexpr int local_domain = 13;     // the domain with its NUL
constexpr uint32_t max_restored_record = 512;
constexpr uint32_t detection_size = 13;
}  // namespace dns_request
