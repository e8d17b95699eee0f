// dns_settings: the DNS cache plug-in's settings and the three forms they
// persist in: the host's configuration storage (section "dnsstore", this
// object being the plug-in's storage facet), the .ini file (sections "DNS"
// and "DnsExclusion") and the class library's archive. The plug-in object
// owns one; the sheet's pages edit it; the self-test and the tests build
// them alone.
#pragma once

#include <cstdint>

#include "dns_record_cache.h"
#include "string_list_ex.h"

class CArchive;

// The cache's settings (the switches, limits, detection parameters and
// exclusions the driver channel reads) and the plug-in's own.
struct dns_settings : public dns_cache_settings, public serializable_object {
  dns_settings() = default;
  dns_settings(const dns_settings&) = delete;
  dns_settings& operator=(const dns_settings&) = delete;
  virtual ~dns_settings() = default;

  int32_t SortColumn = 0;
  uint8_t NotifyInvalidDns = 1;
  uint8_t dns_data = 1;  // stored and loaded only

  // The defaults; dns_data, dns_level and dns_length keep their values.
  void reset_defaults();
  // The limits brought into their ranges: a wrapped or typed-in huge
  // number must not empty the cache.
  void clamp_limits();

  // serializable_object: reset is reset_defaults; assign copies the nine
  // edited settings and the exclusions (false, nothing changed, for another
  // kind); differs is 1 when one of them differs.
  void reset() override { reset_defaults(); }
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  // Section "dnsstore" under section; false with a trace when it cannot be
  // opened (load: after the reset), created or emptied.
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;

  // Sections "DNS" and "DnsExclusion" of the file; true.
  bool load_ini(const char* path);
  bool store_ini(const char* path) const;

  // Four u32: a version, the count limit, the age limit and the switches.
  void serialize(CArchive& archive);
};

constexpr int32_t kMaxRecordsLimit = dns_cache_limits::max_records;
constexpr int32_t kExpireDaysLimit = dns_cache_limits::max_expire_days;

// An exclusion that can stand as a line of the settings file and read back
// the same: not empty, no blank or control byte, not beginning with "[" or
// ";". Only such sites enter the list.
bool exclusion_fits(const char* site);
