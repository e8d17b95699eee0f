// The active-content settings in the host's configuration storage: section
// "Web" with the three one-byte flags, "@www" and "@mail", and one "host"
// section per site in name order, each with "HostName" and "HostConfig".
// The plug-in hands this facet out as its storage part.
#pragma once

#include "site_rules.h"

class settings_storage : public serializable_object {
 public:
  explicit settings_storage(site_settings& settings) : settings(settings) {}
  settings_storage(const settings_storage&) = delete;
  settings_storage& operator=(const settings_storage&) = delete;
  virtual ~settings_storage() = default;

  // Empties the site list and rebuilds "*" and "@mail" (all permit); the
  // flags keep their values.
  void reset() override;
  // The flags, the sites (deep), "*" and "@mail" of another settings
  // storage; false for another kind of object.
  bool assign(const serializable_object* other) override;
  // 1 when anything differs; 0 when all is equal and for another kind.
  int differs(const serializable_object* other) const override;
  // false without a "Web" section (the defaults stay); true without change
  // while loading is switched off.
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;

  site_settings& settings;
  bool load_enabled = true;
};
