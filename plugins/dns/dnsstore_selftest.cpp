// The module's self-test export get_test_collection: the settings'
// store-and-load test.
#include <new>

#include "dns_settings.h"
#include "plugin_fw/selftest/unit_test_storage.h"

namespace {

// Builds a collection around a storage test that takes fill_test_settings as a template argument,
// which gives it switches, limits and four exclusion sites to work with.
void fill_test_settings(dns_settings& s) {
  s.CheckExpire = s.CheckCount = s.Enabled = s.BlockInvalidDns = s.NotifyInvalidDns = 0;
  s.MaxRecordsCount = 150;
  s.ExpireDays = 23;
  for (const char* site : {"www.first.example", "second.example", "third.example.org", "fourth.example.net"})
    s.DnsExclusion.append(site);
}

using dns_storage_test = unit_test_storage<dns_settings, &fill_test_settings>;

}  // namespace

// If the test cannot be allocated the caller still gets a collection, only an empty one; null
// means the collection itself failed.
HB_EXPORT unit_test_collection* get_test_collection() {
  auto* collection = new (std::nothrow) unit_test_collection_impl;
  if (!collection) return nullptr;
  auto* test = new (std::nothrow) dns_storage_test("[DNSSTORE] store&load test");
  if (test) collection->add(test);
  return collection;
}
