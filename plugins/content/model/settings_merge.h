// The settings sheet's copies of the active-content settings and how its OK
// takes them over: only what the user changed against the copies taken at
// opening, so that what the rule assistants and the service interface
// changed meanwhile stays. Used by the settings sheet.
#pragma once

#include "site_rules.h"

struct settings_copy {
  settings_copy() = default;
  settings_copy(const settings_copy&) = delete;
  settings_copy& operator=(const settings_copy&) = delete;

  // Deep copies of everything, under the settings lock.
  void take(const site_settings& live);

  host_list sites;
  host_config web;
  host_config mail;
  bool new_site = false;
  bool web_filtering = true;
  bool mail_filtering = true;
};

// Under the settings lock: "*" and "@mail" item by item, the three flags,
// and the site entries by name (removed, added, items changed) as edited
// differs from before; everything else of live stays.
void merge_settings(site_settings& live, const settings_copy& before, const settings_copy& edited);
