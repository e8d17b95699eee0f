// A record cache with a counting rule service and, when wanted, the host
// stand-in's driver double behind it: the category-4 requests go to the
// double, whose messages come back to the cache during the call. For the
// cache's tests, its fuzz target and its benchmark.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dns_driver.h"
#include "dns_record_cache.h"

// The rule service: every request kept (code and bytes) or only counted.
class counting_engine_service : public engine_service {
 public:
  struct request {
    int code;
    std::string bytes;
  };
  int set_dns_cache(int value) override {
    requests.push_back({-4, std::string(1, static_cast<char>(value))});
    return 1;
  }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int send_record(int category, int code, const void* data, uint32_t length, int, int, int) override {
    ++sent;
    if (keep) requests.push_back({category == dns_request::category ? code : -category,
                                  data ? std::string(static_cast<const char*>(data), length) : std::string()});
    if (driver && category == dns_request::category) driver->request(code, data, length);
    return 1;
  }
  int answer(int, const void*, uint32_t, int, int, int) override { return 0; }
  double time_to_date(uint32_t, uint32_t) override { return 0; }

  std::vector<request> requests;
  size_t sent = 0;
  bool keep = true;
  dns_driver_double* driver = nullptr;
};

// The cache with its hooks journaled: counters summed by id, events as
// "type|host|ip" lines.
class test_record_cache : public dns_record_cache {
 public:
  test_record_cache() : dns_record_cache(live) { engine = &service; }
  ~test_record_cache() override = default;

  // The list head to tail by record id.
  std::vector<uint32_t> ids() {
    std::vector<uint32_t> out;
    for (POSITION p = first_position(); p;) out.push_back(next_entry(p)->record_id);
    return out;
  }

  dns_cache_settings live;
  counting_engine_service service;
  std::map<int, int> counters;
  std::vector<std::string> events;
  int limits_runs = 0;
  bool keep_events = true;
  std::vector<uint32_t> excluded;  // first octet in the highest byte

 protected:
  void count_event(int counter, int amount) override { counters[counter] += amount; }
  void log_event(uint32_t type, const std::string& host, const std::string& ip, uint32_t, uint32_t) override {
    if (keep_events) events.push_back(std::to_string(type) + "|" + host + "|" + ip);
  }
  void records_changed() override { ++limits_runs; }
  int address_excluded(uint32_t address) override {
    for (uint32_t a : excluded)
      if (a == address) return 1;
    return 0;
  }
};

// A cache wired to a driver double.
struct cache_with_driver {
  cache_with_driver() { cache.service.driver = &driver; }
  test_record_cache cache;
  dns_driver_double driver{[this](const dns_cache_message& m) { cache.on_dns_message(&m); }};
};
