// The settings in a rule_storage: the round trip, the stored bytes, loads
// that are skipped or find nothing, and values of the wrong length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugin_fw/storage/rule_storage_mem.h"
#include "settings_storage.h"

namespace {

// Gives one character per item, in item order, so the expected strings can be read by index.
std::string code_of(const host_config& config) {
  char buffer[100];
  config.write_state_code(buffer, sizeof buffer);
  return buffer;
}

// The self-test's sample settings.
void fill_sample(site_settings& s) {
  // Each site sets a single item and leaves the others to "*", so a state stored at the wrong
  // index shows up as a difference.
  s.sites.add_site("a.example")->set_state(content_item::animated_gif, item_state::first_frame);
  s.sites.add_site("b.example")->set_state(content_item::animated_gif, item_state::first_frame);
  s.sites.add_site("c.example")->set_state(content_item::hidden_frames, item_state::permit);
  s.sites.add_site("d.example")->set_state(content_item::flash, item_state::block);
  // Differs from the default, which is on, so a load that skipped this flag would be noticed.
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

// Reads in two steps: the first call passes no buffer and just learns the length, the second
// fetches that many bytes. A missing value gives an empty vector, which looks the same as a stored
// value of length zero.
std::vector<unsigned char> value_of(rule_storage& storage, const char* path) {
  unsigned length = 0;
  if (!storage.get_value(path, nullptr, nullptr, 0, &length, storage_flag::read_value, nullptr)) return {};
  std::vector<unsigned char> bytes(length);
  storage.get_value(path, nullptr, bytes.data(), length, &length, storage_flag::read_value, nullptr);
  return bytes;
}

// The second object starts with a site the storage does not hold, so the load has to replace the
// list and not add to it.
TEST(settings_storage_form, store_and_load_give_equal_settings) {
  rule_storage_mem storage;
  site_settings first, second;
  settings_storage a(first), b(second);
  fill_sample(first);
  ASSERT_TRUE(a.store(&storage, nullptr));
  second.sites.add_site("gone.example");
  ASSERT_TRUE(b.load(&storage, nullptr));
  EXPECT_EQ(a.differs(&b), 0);
  EXPECT_EQ(second.sites.find("gone.example"), nullptr);
  EXPECT_FALSE(second.web_filtering);
  // A single changed item is enough for differs() to return 1, and assign() then copies the
  // settings over without the storage.
  second.sites.find("c.example")->set_state(content_item::flash, item_state::block);
  EXPECT_EQ(a.differs(&b), 1);
  EXPECT_TRUE(b.assign(&a));
  EXPECT_EQ(a.differs(&b), 0);
  // Storing again replaces what was there.
  first.sites.remove("a.example");
  ASSERT_TRUE(a.store(&storage, nullptr));
  ASSERT_TRUE(b.load(&storage, nullptr));
  // Four sites were stored before and three now; a section left over from the first store would
  // make this 4.
  EXPECT_EQ(second.sites.count(), 3);
}

// Pins the stored form, which other readers of the same storage depend on: a flag is one byte, a
// name includes its closing NUL, and the states are 13 values of 4 bytes, 52 in all.
TEST(settings_storage_form, stored_bytes_follow_the_layout) {
  rule_storage_mem storage;
  site_settings s;
  settings_storage facet(s);
  s.new_site = true;
  s.sites.add_site("x.example")->set_state(content_item::popups, item_state::block);
  ASSERT_TRUE(facet.store(&storage, nullptr));
  EXPECT_EQ(value_of(storage, "Web\\_new_site_flag"), std::vector<unsigned char>{1});
  EXPECT_EQ(value_of(storage, "Web\\_enable_mail_filtering"), std::vector<unsigned char>{1});
  const auto name = value_of(storage, "Web\\host\\HostName");
  // The explicit length 10 takes the literal's NUL into the expected string: nine characters and
  // the terminator.
  EXPECT_EQ(std::string(name.begin(), name.end()), std::string("x.example", 10));
  const auto states = value_of(storage, "Web\\host\\HostConfig");
  ASSERT_EQ(states.size(), 52u);
  // Popups is item 12, so its state starts at byte 12 * 4 = 48, low byte first.
  EXPECT_EQ(states[48], item_state::block);
  EXPECT_EQ(states[0] | states[1] | states[2] | states[3], 0);
  const auto www = value_of(storage, "Web\\@www\\HostConfig");
  ASSERT_EQ(www.size(), 52u);
  EXPECT_EQ(www[0], item_state::permit);
}

// A load that is switched off reports success and touches nothing. One that finds no settings
// returns false, but has by then emptied the site list and reset "*" to its defaults.
TEST(settings_storage_form, load_finds_nothing_or_is_switched_off) {
  rule_storage_mem empty;
  site_settings s;
  settings_storage facet(s);
  s.sites.add_site("kept.example");
  s.web.parse_state_code("3333333333333");
  s.mail_filtering = false;
  facet.load_enabled = false;
  EXPECT_TRUE(facet.load(&empty, nullptr));
  EXPECT_EQ(s.sites.count(), 1);
  facet.load_enabled = true;
  EXPECT_FALSE(facet.load(&empty, nullptr));
  EXPECT_EQ(s.sites.count(), 0);
  EXPECT_EQ(code_of(s.web), "1111111111111");
  EXPECT_FALSE(s.mail_filtering);  // the flags keep their values
  // The argument is not a settings_storage: differs() answers 0 and assign() refuses, so a 0 here
  // does not mean that the two are equal.
  EXPECT_EQ(facet.differs(&s.web), 0);
  EXPECT_FALSE(facet.assign(&s.web));
}

TEST(settings_storage_form, values_of_the_wrong_length_are_read_safely) {
  rule_storage_mem storage;
  rule_storage::section web = nullptr, host = nullptr;
  ASSERT_TRUE(storage.open_section("Web", nullptr, &web, storage_flag::open_for_writing, nullptr));
  // add_value opens a further "host" section on each call, so the entries stand side by side under
  // the same name.
  const auto add_host = [&](const void* name, unsigned name_size, const void* states, unsigned states_size) {
    ASSERT_TRUE(storage.open_section("host", web, &host, storage_flag::add_value, nullptr));
    storage.set_value("HostName", host, name, name_size, storage_flag::write_value);
    storage.set_value("HostConfig", host, states, states_size, 0);
    storage.close_section(host);
  };
  // Eight bytes where 52 are expected; the eleven missing states are read as 0.
  const int32_t two_states[2] = {item_state::block, item_state::block};
  const std::string long_name(5000, 'n');
  add_host("short.example", 13, two_states, sizeof two_states);   // no NUL, two states
  add_host("nul.ex\0ample", 13, two_states, 3);                      // a NUL inside, a cut state
  add_host(long_name.c_str(), 5000, two_states, 0);                  // too long for any rule
  add_host("", 0, two_states, 8);                                    // no name
  rule_storage::section www = nullptr;
  ASSERT_TRUE(storage.open_section("@www", web, &www, storage_flag::open_for_writing, nullptr));
  // The name stored with "@www" must not be taken over: the configuration has to stay "*" and
  // global, as checked at the end.
  storage.set_value("HostName", www, "evil.example", 13, storage_flag::write_value);
  storage.close_section(www);
  const unsigned char flag[4] = {1, 1, 1, 1};
  storage.set_value("_new_site_flag", web, flag, 4, storage_flag::write_value);  // not one byte
  storage.close_section(web);

  site_settings s;
  settings_storage facet(s);
  ASSERT_TRUE(facet.load(&storage, nullptr));
  // The overlong name and the empty one are skipped, and neither makes the load fail.
  ASSERT_EQ(s.sites.count(), 2);
  EXPECT_EQ(code_of(*s.sites.find("short.example")), "3300000000000");
  ASSERT_NE(s.sites.find("nul.ex"), nullptr);
  EXPECT_EQ(code_of(*s.sites.find("nul.ex")), "3000000000000");  // the first state's three bytes
  EXPECT_STREQ(s.web.get_name(), "*");
  EXPECT_TRUE(s.web.is_global());
  EXPECT_TRUE(s.new_site);  // its first byte
}

}  // namespace
