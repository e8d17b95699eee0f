// The module's self-test export get_test_collection: the settings' store-and-load test.
#include <new>

#include "plugin_fw/selftest/unit_test_storage.h"
#include "settings_storage.h"

namespace {

// The settings and storage part of one plug-in object.
struct plugin_settings {
  site_settings settings;
  settings_storage storage{settings};
  bool load(rule_storage* to, rule_storage::section section) { return storage.load(to, section); }
  bool store(rule_storage* to, rule_storage::section section) const { return storage.store(to, section); }
  int differs(const plugin_settings* other) const { return storage.differs(&other->storage); }
};

void fill_test_settings(plugin_settings& p) {
  site_settings& s = p.settings;
  s.sites.add_site("www.gif-one.com")->set_state(content_item::animated_gif, item_state::first_frame);
  s.sites.add_site("www.gif-two.com")->set_state(content_item::animated_gif, item_state::first_frame);
  s.sites.add_site("www.frames.com")->set_state(content_item::hidden_frames, item_state::permit);
  s.sites.add_site("www.flash.com")->set_state(content_item::flash, item_state::block);
  s.web_filtering = false;
  s.mail_filtering = true;
  s.new_site = false;
  s.web.set_state(content_item::activex, item_state::prompt);
  s.web.set_state(content_item::javascript, item_state::permit);
  s.mail.set_state(content_item::activex, item_state::block);
  s.mail.set_state(content_item::java_applets, item_state::permit);
  s.mail.set_state(content_item::hidden_frames, item_state::prompt);
  s.mail.set_state(content_item::referrers, item_state::prompt);
}

using content_storage_test = unit_test_storage<plugin_settings, &fill_test_settings>;

}  // namespace

HB_EXPORT unit_test_collection* get_test_collection() {
  auto* collection = new (std::nothrow) unit_test_collection_impl;
  if (!collection) return nullptr;
  auto* test = new (std::nothrow) content_storage_test("[CONTENTGUARD] store&load test");
  if (test) collection->add(test);
  return collection;
}
