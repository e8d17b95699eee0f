// The driver double's DNS cache: records, raw records and command-39 messages.
#include "dns_driver.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr uint16_t kAddressRecord = 1;
constexpr uint16_t kPointerRecord = 12;
constexpr uint32_t kTimeToLive = 3600;

void put_u32(std::vector<unsigned char>& out, uint32_t value) {
  unsigned char bytes[4];
  std::memcpy(bytes, &value, 4);
  out.insert(out.end(), bytes, bytes + 4);
}

void put_be16(std::vector<unsigned char>& out, uint16_t value) {
  out.push_back(static_cast<unsigned char>(value >> 8));
  out.push_back(static_cast<unsigned char>(value & 0xFF));
}

void put_text(std::vector<unsigned char>& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

std::vector<unsigned char> raw_head(uint16_t type, size_t count, const std::string& name) {
  std::vector<unsigned char> out;
  put_u32(out, kTimeToLive);
  put_be16(out, type);
  put_be16(out, static_cast<uint16_t>(count));
  put_text(out, name);
  return out;
}

// A NUL-terminated text at *at within end; false when none ends there.
bool take_text(const unsigned char*& at, const unsigned char* end, std::string& out) {
  const void* nul = std::memchr(at, 0, static_cast<size_t>(end - at));
  if (!nul) return false;
  out.assign(reinterpret_cast<const char*>(at));
  at = static_cast<const unsigned char*>(nul) + 1;
  return true;
}

}  // namespace

bool dns_parse_address(const std::string& text, uint32_t& address) {
  unsigned a, b, c, d;
  char tail;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 || c > 255 ||
      d > 255)
    return false;
  address = a | b << 8 | c << 16 | d << 24;
  return true;
}

std::string dns_driver_double::reverse_name(uint32_t a) {
  char text[40];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u.in-addr.arpa", a >> 24, a >> 16 & 0xFF, a >> 8 & 0xFF, a & 0xFF);
  return text;
}

std::vector<unsigned char> dns_driver_double::raw_name_record(const std::string& name,
                                                               const std::vector<uint32_t>& addresses) {
  std::vector<unsigned char> out = raw_head(kAddressRecord, addresses.size(), name);
  for (uint32_t a : addresses) put_u32(out, a);
  return out;
}

std::vector<unsigned char> dns_driver_double::raw_ptr_record(uint32_t address, const std::vector<std::string>& names) {
  std::vector<unsigned char> out = raw_head(kPointerRecord, names.size(), reverse_name(address));
  put_u32(out, address);
  for (const std::string& n : names) put_text(out, n);
  return out;
}

bool dns_driver_double::parse_raw(const unsigned char* raw, uint32_t length, record& out) {
  if (!raw || length < 9) return false;
  const unsigned char* end = raw + length;
  const uint16_t type = static_cast<uint16_t>(raw[4] << 8 | raw[5]);
  const size_t count = static_cast<size_t>(raw[6] << 8 | raw[7]);
  const unsigned char* at = raw + 8;
  if (!take_text(at, end, out.name)) return false;
  out.address_form = type != kAddressRecord;
  if (!out.address_form) {
    if (static_cast<size_t>(end - at) < count * 4) return false;
    out.addresses.resize(count);
    if (count) std::memcpy(out.addresses.data(), at, count * 4);
  } else {
    if (end - at < 4) return false;
    std::memcpy(&out.address, at, 4);
    at += 4;
    out.names.resize(count);
    for (std::string& n : out.names)
      if (!take_text(at, end, n)) return false;
  }
  out.raw.assign(raw, end);
  return true;
}

uint32_t dns_driver_double::new_record(const std::string& name, const std::vector<uint32_t>& addresses) {
  record r;
  r.name = name;
  r.addresses = addresses;
  r.raw = raw_name_record(name, addresses);
  return add(std::move(r), false);
}

uint32_t dns_driver_double::new_ptr(uint32_t address, const std::vector<std::string>& names) {
  record r;
  r.address_form = true;
  r.name = reverse_name(address);
  r.address = address;
  r.names = names;
  r.raw = raw_ptr_record(address, names);
  return add(std::move(r), false);
}

uint32_t dns_driver_double::add(record r, bool restored) {
  r.id = next_id++;
  records.push_back(std::move(r));
  // A copy: the plug-in's answer may change the records while it reads.
  const record reported = records.back();
  report_new(reported, restored);
  return reported.id;
}

std::vector<dns_driver_double::record>::iterator dns_driver_double::find(const std::string& key) {
  uint32_t address = 0;
  const bool by_address = dns_parse_address(key, address);
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (by_address ? it->address_form && it->address == address : !it->address_form && strcasecmp(it->name.c_str(), key.c_str()) == 0)
      return it;
  }
  return records.end();
}

bool dns_driver_double::hit(const std::string& key) {
  auto it = find(key);
  if (it == records.end()) return false;
  const record r = *it;
  report(dns_message_type::cache_hit, 4, r);
  return true;
}

bool dns_driver_double::removed(const std::string& key) {
  auto it = find(key);
  if (it == records.end()) return false;
  const record r = *it;
  records.erase(it);
  report(dns_message_type::record_removed, 0, r);
  return true;
}

void dns_driver_double::cannot(uint32_t address) {
  unsigned char data[dns_cannot_cache_data::size] = {};
  std::memcpy(data + dns_cannot_cache_data::address, &address, 4);
  dns_message_header header;
  header.time_low = time_low;
  header.time_high = time_high;
  dns_cache_message message;
  message.type = dns_message_type::cannot_cache;
  message.header = &header;
  message.data = data;
  // The length field is a new record's only: left unset, as the driver does.
  deliver(message);
}

void dns_driver_double::request(int code, const void* data, uint32_t length) {
  if (code == dns_request::restore_record) {
    record r;
    if (parse_raw(static_cast<const unsigned char*>(data), length, r)) add(std::move(r), true);
    return;
  }
  if (code != dns_request::remove_record || !data || length == 0) return;
  const char* text = static_cast<const char*>(data);
  const std::string name(text, strnlen(text, length));
  for (auto it = records.begin(); it != records.end(); ++it) {
    if (strcasecmp(it->name.c_str(), name.c_str()) == 0) {
      records.erase(it);
      return;
    }
  }
}

// The parsed record in storage aligned for its pointer.
namespace {

struct parsed_storage {
  std::vector<uint64_t> words;
  dns_parsed_record* record() { return reinterpret_cast<dns_parsed_record*>(words.data()); }
};

parsed_storage parsed_of(uint32_t id, bool address_form, const std::string& name, const std::vector<uint32_t>& addresses,
                         uint32_t address, const std::vector<std::string>& names) {
  size_t tail = 0;
  if (address_form) {
    for (const std::string& n : names) tail += n.size() + 1;
  } else {
    tail = dns_parsed_name_tail + addresses.size() * 4;
  }
  parsed_storage out;
  out.words.assign((sizeof(dns_parsed_record) + tail + 7) / 8 + 1, 0);
  dns_parsed_record* p = out.record();
  p->record_id = id;
  p->address = address;
  auto* bytes = reinterpret_cast<unsigned char*>(p) + sizeof(dns_parsed_record);
  if (address_form) {
    p->count = static_cast<uint32_t>(names.size());
    for (const std::string& n : names) {
      std::memcpy(bytes, n.c_str(), n.size() + 1);
      bytes += n.size() + 1;
    }
  } else {
    p->count = static_cast<uint32_t>(addresses.size());
    const char* host = name.c_str();
    std::memcpy(bytes, &host, sizeof host);
    if (!addresses.empty()) std::memcpy(bytes + dns_parsed_name_tail, addresses.data(), addresses.size() * 4);
  }
  return out;
}

}  // namespace

void dns_driver_double::report_new(const record& r, bool restored) {
  std::vector<unsigned char> data(dns_message_data::raw);
  std::memcpy(data.data() + dns_message_data::record_id, &r.id, 4);
  data[dns_message_data::restored] = restored ? 1 : 0;
  data.insert(data.end(), r.raw.begin(), r.raw.end());
  parsed_storage parsed = parsed_of(r.id, r.address_form, r.name, r.addresses, r.address, r.names);
  dns_message_header header;
  header.counter = 5;
  header.time_low = time_low;
  header.time_high = time_high;
  dns_cache_message message;
  message.type = dns_message_type::new_record;
  message.header = &header;
  message.data = data.data();
  message.length = static_cast<uint32_t>(data.size());
  message.parsed = parsed.record();
  message.address_form = r.address_form;
  deliver(message);
}

void dns_driver_double::report(uint32_t type, uint8_t counter, const record& r) {
  parsed_storage parsed = parsed_of(r.id, r.address_form, r.name, r.addresses, r.address, r.names);
  dns_message_header header;
  header.counter = counter;
  header.time_low = time_low;
  header.time_high = time_high;
  dns_cache_message message;
  message.type = type;
  message.header = &header;
  message.parsed = parsed.record();
  message.address_form = r.address_form;
  deliver(message);
}
