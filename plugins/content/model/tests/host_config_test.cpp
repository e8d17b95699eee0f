// Tests of the per-site settings: state codes both ways, host names and
// their refusals, the site list's order and its replacement of equal names.
#include <gtest/gtest.h>

#include <string>

#include "host_config.h"

namespace {

// Configurations and site lists are driven through their public calls, mostly from tables of input
// and expected result. The helper code_of turns a configuration into its state code, so one string
// comparison covers all 13 items. Each test builds its own objects, so the tests can run in any
// order.
std::string code_of(const host_config& config) {
  char buffer[100];
  config.write_state_code(buffer, sizeof buffer);
  return buffer;
}

TEST(state_code, reads_each_character_its_item_allows) {
  // A character its item does not allow falls back to the default, 1 for a global configuration
  // and 0 for a site. For the site text "1304", items 0 to 2 take 1, 3 and 0, and the 4 becomes 0
  // because item 3 has no first frame.
  const struct {
    bool global;
    const char* text;
    const char* written;
  } cases[] = {
      {true, nullptr, "1111111111111"},
      {true, "", "1111111111111"},
      {true, "3111111111111", "3111111111111"},
      {true, "2222222222222", "2222211122212"},   // prompt is not offered for items 5, 6, 7, 11
      {true, "4444444444444", "1111114111111"},   // only Animated GIF has the first frame
      {true, "0000000000000", "1111111111111"},   // "use the default" is a site's choice
      {true, "33", "3311111111111"},              // a shorter text: the rest default
      {true, "1111111111111333", "1111111111111"},  // beyond the 13th: ignored
      {true, "#3", "1311111111111"},
      {false, nullptr, "0000000000000"},
      {false, "2", "0000000000000"},              // a site is never prompted
      {false, "1304", "1300000000000"},
      {false, "0000004000000", "0000004000000"},
      {false, "3333333333333", "3333333333333"},
  };
  for (const auto& c : cases) {
    host_config config;
    config.set_host(c.global ? "*" : "example.com", c.global);
    config.parse_state_code(c.text);
    EXPECT_EQ(code_of(config), c.written) << (c.text ? c.text : "null");
  }
}

// set_state keeps whatever it is given, even 17; that a state is not allowed shows only when the
// code is written. Item 6 is the one place where first_frame is valid, hence its 4 among the
// zeros.
TEST(state_code, writes_hash_for_a_state_the_item_does_not_allow) {
  host_config site;
  site.set_host("example.com", false);
  site.set_state(6, item_state::first_frame);
  site.set_state(0, item_state::first_frame);
  site.set_state(1, item_state::prompt);
  site.set_state(2, 17);
  EXPECT_EQ(code_of(site), "###0004000000");
  // A buffer shorter than the code keeps its terminator.
  char small[5] = {'x', 'x', 'x', 'x', 'x'};
  // Five bytes hold four characters and the terminator, so the code is cut to "###0".
  site.write_state_code(small, sizeof small);
  EXPECT_STREQ(small, "###0");
  // With size 0 not even a terminator may be written, so the first character is still the '#' from
  // the call before.
  site.write_state_code(small, 0);
  EXPECT_EQ(small[0], '#');
}

TEST(state_values, differ_from_their_code_characters) {
  // State values and code characters must not be mixed up: permit has the value 3 but is written
  // '1', while the character '3' stands for block.
  const struct {
    int value;
    char code;
  } cases[] = {{3, '1'}, {1, '2'}, {2, '3'}, {0, '0'}, {4, '4'}};
  for (const auto& c : cases) {
    // ASSERT stops the test on null, because the next line dereferences the result.
    ASSERT_NE(state_of(c.value), nullptr);
    EXPECT_EQ(state_of(c.value)->code, c.code);
  }
  EXPECT_EQ(state_of(5), nullptr);
  // Offered in this order.
  const item_record& gif = item_table(false)[content_item::animated_gif];
  // The count is asserted before the entries are read, so a shorter list ends the test instead of
  // being read past its end.
  ASSERT_EQ(gif.allowed_count, 4);
  EXPECT_EQ(gif.allowed[0]->value, item_state::permit);
  EXPECT_EQ(gif.allowed[1]->value, item_state::first_frame);
  EXPECT_EQ(gif.allowed[2]->value, item_state::block);
  EXPECT_EQ(gif.allowed[3]->value, item_state::use_default);
}

TEST(host_config, set_host_drops_the_address_prefix_in_any_case) {
  const struct {
    const char* given;
    const char* kept;
  } cases[] = {{"http://a.example", "a.example"}, {"HTTP://a.example", "a.example"},
               {"HtTp://a.example", "a.example"}, {"https://a.example", "https://a.example"},
               {"a.example", "a.example"}};
  for (const auto& c : cases) {
    host_config config;
    config.set_host(c.given, false);
    EXPECT_STREQ(config.get_name(), c.kept);
  }
}

TEST(host_config, copies_and_compares_name_states_and_flag) {
  host_config a, b;
  EXPECT_EQ(a.differs(&b), 0);  // two missing names are equal
  a.set_host("Site", false);
  b.set_host("site", false);
  // This comparison is stricter than the list look-up, which ignores case: "Site" and "site" are
  // one list entry but differ as configurations.
  EXPECT_EQ(a.differs(&b), 1);  // names compare exactly
  ASSERT_TRUE(b.assign(&a));
  EXPECT_EQ(a.differs(&b), 0);
  b.set_state(3, item_state::block);
  EXPECT_EQ(a.differs(&b), 1);
  b.reset();
  EXPECT_EQ(b.get_name(), nullptr);
  EXPECT_EQ(b.get_state(3), 0);
  // An object of another kind counts as different and cannot be assigned from.
  host_list other;
  EXPECT_EQ(a.differs(&other), 1);
  EXPECT_FALSE(a.assign(&other));
}

TEST(site_names, only_names_a_key_and_a_record_can_hold_are_taken) {
  const std::string longest(1016, 'a');
  const std::string too_long(1017, 'a');
  const struct {
    std::string name;
    bool taken;
  } cases[] = {
      {"example.com", true},        {"http://example.com", true}, {"@mail", true},
      {longest, true},              {"http://" + longest, true},  {"", false},
      {"http://", false},           {too_long, false},            {"a b", false},
      {"a\tb", false},              {"a\x7f", false},             {"a=b", false},
      {"_default", false},          {";comment", false},          {"[section", false},
      {"a_b;c[d", true},            {"caf\xc3\xa9.example", true},
  };
  for (const auto& c : cases) {
    // A new list for every case makes the count exactly 1 or 0, which also shows that a refused
    // name leaves nothing behind.
    host_list list;
    EXPECT_EQ(list.add_site(c.name.c_str()) != nullptr, c.taken) << c.name;
    EXPECT_EQ(list.count(), c.taken ? 1 : 0) << c.name;
  }
  host_list list;
  EXPECT_EQ(list.add_site(nullptr), nullptr);
  EXPECT_EQ(list.insert(new host_config), nullptr);  // no name
}

// Order ignores case, so "C.example" comes last although a capital letter sorts first by byte
// value.
TEST(host_list, keeps_names_in_order_and_replaces_an_equal_name_in_other_case) {
  host_list list;
  for (const char* name : {"b.example", "C.example", "a.example"}) list.add_site(name);
  // The new entry takes the place of "b.example" and brings its own spelling, so the count stays
  // 3.
  host_config* replacing = list.add_site("B.EXAMPLE");
  ASSERT_NE(replacing, nullptr);
  replacing->set_state(0, item_state::block);
  std::string walk;
  for (host_list::node* at = list.first(); at; at = host_list::next(at)) walk += std::string(at->value->get_name()) + " ";
  EXPECT_EQ(walk, "a.example B.EXAMPLE C.example ");
  EXPECT_EQ(list.count(), 3);
  EXPECT_EQ(list.find("b.Example"), replacing);
  EXPECT_EQ(list.find("d.example"), nullptr);

  host_list copy;
  ASSERT_TRUE(copy.assign(&list));
  EXPECT_EQ(copy.differs(&list), 0);
  // Changing the copy must not reach the original; if they shared entries, the next comparison
  // would still give 0.
  copy.find("a.example")->set_state(2, item_state::block);
  EXPECT_EQ(copy.differs(&list), 1);
  copy.add_site("d.example");
  EXPECT_EQ(copy.differs(&list), 1);
  // The sign follows the direction: the list with the extra site gives 1 against the other, and
  // the shorter one gives -1.
  EXPECT_EQ(list.differs(&copy), -1);
  EXPECT_TRUE(copy.remove("D.example"));
  copy.reset();
  EXPECT_EQ(copy.count(), 0);
}

}  // namespace
