// The module's self-test export get_test_collection: the settings' store-and-load test.
#include <new>

#include "ads_settings.h"
#include "plugin_fw/selftest/unit_test_storage.h"

namespace {

// The settings and storage part of one plug-in object.
struct plugin_settings {
  // Has to stay declared before storage: members are initialised in this order, and storage is
  // built on a reference to these settings.
  ads_settings settings;
  ads_settings_storage storage{settings};
  bool load(rule_storage* to, rule_storage::section section) { return storage.load(to, section); }
  bool store(rule_storage* to, rule_storage::section section) const {
    return storage.store(to, section);
  }
  int differs(const plugin_settings* other) const { return storage.differs(&other->storage); }
};

// Gives each switch and list a fixed value, so that the test has something to store and load in
// every kind of setting. The lists are appended to, not emptied first, so a second call on the
// same object would double their entries. The four sizes exceed 16 bits but stay below 2147483648,
// so they read the same signed or unsigned.
void fill_test_settings(plugin_settings& p) {
  ads_settings& s = p.settings;
  s.EnableAds = 0;
  s.EnableSize = 1;
  s.EnableBlock = 0;
  s.BlockType = 1;
  s.CheckAdObjects = 0;
  for (const char* keyword : {"reclama", "spam", "AA", "BB"}) s.keywords.append(keyword);
  for (uint32_t size : {1111111111u, 1222222222u, 1343434343u, 1999999999u}) s.sizes.add(size);
  for (const char* server :
       {"www.server-one.com", "ads.server-two.net", "www.example.org", "cdn.sample.info"})
    s.trusted_servers.append(server);
}

using ads_storage_test = unit_test_storage<plugin_settings, &fill_test_settings>;

}  // namespace

// Without memory for the collection the answer is null; without memory for the test alone it is a
// collection with no test in it.
HB_EXPORT unit_test_collection* get_test_collection() {
  auto* collection = new (std::nothrow) unit_test_collection_impl;
  if (!collection) return nullptr;
  auto* test = new (std::nothrow) ads_storage_test("[BANNERGUARD] store&load test");
  if (test) collection->add(test);
  return collection;
}
