// The settings sheet's copies and the merge of the user's changes into the live settings.
#include "settings_merge.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The items in which edited differs from before go into target.
void take_items(host_config& target, const host_config& before, const host_config& edited) {
  for (int i = 0; i < kItemCount; ++i)
    if (edited.get_state(i) != before.get_state(i)) target.set_state(i, edited.get_state(i));
}

void take_flag(bool& target, bool before, bool edited) {
  if (edited != before) target = edited;
}

}  // namespace

void settings_copy::take(const site_settings& live) {
  const auto held = live.hold();
  sites.assign(&live.sites);
  web.assign(&live.web);
  mail.assign(&live.mail);
  new_site = live.new_site;
  web_filtering = live.web_filtering;
  mail_filtering = live.mail_filtering;
}

void merge_settings(site_settings& live, const settings_copy& before, const settings_copy& edited) {
  const auto held = live.hold();
  take_items(live.web, before.web, edited.web);
  take_items(live.mail, before.mail, edited.mail);
  take_flag(live.new_site, before.new_site, edited.new_site);
  take_flag(live.web_filtering, before.web_filtering, edited.web_filtering);
  take_flag(live.mail_filtering, before.mail_filtering, edited.mail_filtering);

  std::vector<std::string> removed;
  for (auto* at = before.sites.first(); at; at = host_list::next(at))
    if (!edited.sites.find(at->value->get_name())) removed.emplace_back(at->value->get_name());
  for (const auto& name : removed) live.sites.remove(name.c_str());

  // A site added in the sheet starts with every item 0.
  host_config fresh;
  for (auto* at = edited.sites.first(); at; at = host_list::next(at)) {
    const host_config& mine = *at->value;
    const host_config* was = before.sites.find(mine.get_name());
    host_config* current = live.sites.find(mine.get_name());
    if (!current) {
      // New in the sheet, or changed there while it went from the list.
      if (!was || mine.differs(was)) live.sites.insert(new host_config(mine));
      continue;
    }
    take_items(*current, was ? *was : fresh, mine);
  }
}
