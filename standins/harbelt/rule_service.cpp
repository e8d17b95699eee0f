// The host's rule service: every call recorded; event times turned into dates.
#include "rule_service.h"

#include <cstdio>
#include <cstring>
#include <string>

#include <windows.h>

#include "call_log.h"
#include "host_record.h"
#include "interfaces/dns_cache.h"

namespace {

// The whole record in hex, so a test sees what was sent.
std::string bytes_text(const void* data, uint32_t length) {
  if (!data) return "null";
  std::string text;
  text.reserve(static_cast<size_t>(length) * 2);
  const auto* bytes = static_cast<const uint8_t*>(data);
  char hex[4];
  for (uint32_t i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
    text += hex;
  }
  return text.empty() ? "-" : text;
}

constexpr int kRenameCategory = 13;

}  // namespace

// Code 1 the suffix, 2 the list (length, ".TYPE", zero; a zero ends it),
// 4 the switch; every length checked against the record's.
void rule_service::take_rename_record(int code, const uint8_t* data, uint32_t length) {
  std::lock_guard held(lock);
  if (code == 1) {
    rename_suffix.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), length));
  } else if (code == 2) {
    renamed_types.clear();
    for (uint32_t at = 0; at < length && data[at] != 0;) {
      const uint32_t entry = data[at];
      if (at + 1 + entry + 1 > length) break;
      renamed_types.emplace(reinterpret_cast<const char*>(data + at + 1), entry);
      at += entry + 2;
    }
  } else if (code == 4 && length >= 1) {
    renaming = data[0] != 0;
  }
}

std::string rule_service::renamed_name(const std::string& name) {
  std::lock_guard held(lock);
  const size_t dot = name.rfind('.');
  if (!renaming || dot == std::string::npos) return name;
  std::string type = name.substr(dot);
  for (char& c : type)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return renamed_types.count(type) ? name + rename_suffix : name;
}

int rule_service::set_dns_cache(int value) {
  hb::host::record_call("engine_service dns_cache " + std::to_string(value));
  return 1;
}

int rule_service::add_banner_size(unsigned width, unsigned height) {
  hb::host::record_call("engine_service banner_size " + std::to_string(width) + " " +
                        std::to_string(height));
  return 1;
}

int rule_service::add_keyword(const char* text) {
  hb::host::record_call("engine_service keyword " + hb::host::quoted(text));
  return 1;
}

int rule_service::send_record(int category, int code, const void* data, uint32_t length, int, int,
                              int) {
  if (category == kRenameCategory && data) take_rename_record(code, static_cast<const uint8_t*>(data), length);
  hb::host::record_call("engine_service send_record " + std::to_string(category) + " " +
                        std::to_string(code) + " " + std::to_string(length) + " " +
                        bytes_text(data, length));
  if (category == dns_request::category && dns_requests) dns_requests(code, data, length);
  return 1;
}

int rule_service::answer(int code, const void* data, uint32_t length, int, int, int) {
  bool again = false;
  if (code == 2128 && data && length >= sizeof(uint32_t)) {
    uint32_t request = 0;
    std::memcpy(&request, data, sizeof request);
    std::lock_guard held(lock);
    again = !answered.insert(request).second;
  }
  hb::host::record_call("engine_service answer " + std::to_string(code) + " " +
                        std::to_string(length) + " " + bytes_text(data, length) +
                        (again ? " (second answer)" : ""));
  return 1;
}

double rule_service::time_to_date(uint32_t low, uint32_t high) {
  const FILETIME time{low, high};
  SYSTEMTIME parts{};
  double date = 0;
  if (!FileTimeToSystemTime(&time, &parts) || !SystemTimeToVariantTime(&parts, &date)) date = 0;
  char text[96];
  std::snprintf(text, sizeof text, "engine_service time %u %u -> %.6f", low, high, date);
  hb::host::record_call(text);
  return date;
}
