// Tests of the sheet's merge: the user's changes against the copies taken at
// opening go live, while what changed live meanwhile stays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings_merge.h"

namespace {

// Every site as "name=state code", in name order.
std::vector<std::string> listed(const host_list& sites) {
  std::vector<std::string> out;
  for (auto* at = sites.first(); at; at = host_list::next(at)) {
    char code[16] = {};
    at->value->write_state_code(code, sizeof code);
    out.push_back(std::string(at->value->get_name()) + "=" + code);
  }
  return out;
}

host_config* add(host_list& sites, const char* name, const char* code) {
  host_config* entry = sites.add_site(name);
  entry->parse_state_code(code);
  return entry;
}

TEST(SettingsMerge, TheUsersChangesGoLiveBesideTheChangesMadeMeanwhile) {
  site_settings live;
  add(live.sites, "a.example", "0000000000000");
  add(live.sites, "b.example", "0000000000000");
  add(live.sites, "c.example", "0000000000000");
  settings_copy before, edited;
  before.take(live);
  edited.take(live);

  // The user: "*" blocks JavaScript, web filtering off, a.example blocks
  // ActiveX, b.example goes, d.example comes with Cookies permitted.
  edited.web.set_state(content_item::javascript, item_state::block);
  edited.web_filtering = false;
  edited.sites.find("a.example")->set_state(content_item::activex, item_state::block);
  edited.sites.remove("b.example");
  edited.sites.add_site("d.example")->set_state(content_item::cookies, item_state::permit);
  for (int i = 1; i < kItemCount; ++i) edited.sites.find("d.example")->set_state(i, 0);

  // Meanwhile: an assistant blocks e.example and permits JavaScript on
  // a.example, the service blocks ActiveX in "*" and sets the new-site flag.
  add(live.sites, "e.example", "0000000030000");
  live.sites.find("a.example")->set_state(content_item::javascript, item_state::permit);
  live.web.set_state(content_item::activex, item_state::block);
  live.new_site = true;

  merge_settings(live, before, edited);
  EXPECT_EQ(live.web.get_state(content_item::javascript), item_state::block);
  EXPECT_EQ(live.web.get_state(content_item::activex), item_state::block);
  EXPECT_FALSE(live.web_filtering);
  EXPECT_TRUE(live.mail_filtering);
  EXPECT_TRUE(live.new_site);
  EXPECT_EQ(listed(live.sites), (std::vector<std::string>{"a.example=0300000010000", "c.example=0000000000000",
                                                          "d.example=1000000000000", "e.example=0000000030000"}));
}

TEST(SettingsMerge, UnchangedCopiesChangeNothing) {
  site_settings live;
  add(live.sites, "a.example", "0000000030000");
  settings_copy before, edited;
  before.take(live);
  edited.take(live);
  live.sites.remove("a.example");
  add(live.sites, "z.example", "3000000000000");
  live.mail.set_state(content_item::flash, item_state::block);
  live.mail_filtering = false;
  merge_settings(live, before, edited);
  EXPECT_EQ(listed(live.sites), std::vector<std::string>{"z.example=3000000000000"});
  EXPECT_EQ(live.mail.get_state(content_item::flash), item_state::block);
  EXPECT_FALSE(live.mail_filtering);
}

TEST(SettingsMerge, ASiteTheUserAddedAndAnAssistantAddedTooKeepsBothAnswers) {
  site_settings live;
  settings_copy before, edited;
  before.take(live);
  edited.take(live);
  host_config* mine = edited.sites.add_site("new.example");
  for (int i = 0; i < kItemCount; ++i) mine->set_state(i, 0);
  mine->set_state(content_item::activex, item_state::permit);
  add(live.sites, "NEW.example", "0000000030000");
  merge_settings(live, before, edited);
  EXPECT_EQ(listed(live.sites), std::vector<std::string>{"NEW.example=0100000030000"});
}

}  // namespace
