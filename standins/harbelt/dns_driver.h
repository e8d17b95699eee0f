// The firewall driver's DNS cache as the host stand-in plays it: records
// with ids, raw records of the double's own layout, and the command-39
// messages that report them; the plug-in's category-4 requests come back
// to it. Used by harbelt's feed, and in process by the DNS cache's tests,
// fuzz target and benchmark.
//
// Raw record: u32 time to live, u16 record type (big-endian, 1 an address
// record, 12 a pointer record), u16 count (big-endian), at offset 8 the
// NUL-terminated name (the host name, or the address's reverse name), then
// the count addresses (u32 each) or the address and the count names.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "interfaces/dns_cache.h"

class dns_driver_double {
 public:
  using deliver_fn = std::function<void(const dns_cache_message&)>;
  explicit dns_driver_double(deliver_fn deliver) : deliver(std::move(deliver)) {}

  // A new record cached and reported (type 5); its id.
  uint32_t new_record(const std::string& name, const std::vector<uint32_t>& addresses);
  uint32_t new_ptr(uint32_t address, const std::vector<std::string>& names);
  // A hit on, or the driver's removal of, the record of a host name (any
  // case) or of a pointer record's dotted address; false for none.
  bool hit(const std::string& key);
  bool removed(const std::string& key);
  // A record that could not be cached (type 3).
  void cannot(uint32_t address);
  // A request of the plug-in: 1 re-creates a record and reports it as
  // restored during the call; 2 drops the record of that name.
  void request(int code, const void* data, uint32_t length);

  size_t size() const { return records.size(); }
  // The header time the messages carry (two halves of a file time).
  uint32_t time_low = 0;
  uint32_t time_high = 0;

  // The raw records of the double's layout.
  static std::vector<unsigned char> raw_name_record(const std::string& name, const std::vector<uint32_t>& addresses);
  static std::vector<unsigned char> raw_ptr_record(uint32_t address, const std::vector<std::string>& names);
  // "d.c.b.a.in-addr.arpa" of an address (first octet in the lowest byte).
  static std::string reverse_name(uint32_t address);

 private:
  struct record {
    uint32_t id = 0;
    bool address_form = false;
    std::string name;
    std::vector<uint32_t> addresses;
    uint32_t address = 0;
    std::vector<std::string> names;
    std::vector<unsigned char> raw;
  };

  uint32_t add(record r, bool restored);
  void report_new(const record& r, bool restored);
  void report(uint32_t type, uint8_t counter, const record& r);
  // The record of a key; records.end() for none.
  std::vector<record>::iterator find(const std::string& key);
  static bool parse_raw(const unsigned char* raw, uint32_t length, record& out);

  deliver_fn deliver;
  std::vector<record> records;
  uint32_t next_id = 1;
};

// Parses "a.b.c.d" into an address with the first octet in the lowest
// byte; false for anything else.
bool dns_parse_address(const std::string& text, uint32_t& address);
