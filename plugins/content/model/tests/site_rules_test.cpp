// Tests of the rule push: the records' bytes for the settings' cases, the
// order and choice of apply_rules, the clear record, and the answers and
// request texts of the host's questions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "site_rules.h"

namespace {

// One call to the service, with its bytes copied so that they can be compared after the caller's
// buffer is gone.
struct sent {
  int category;
  int code;
  std::vector<uint8_t> bytes;
};

// Keeps rule records and answers in one list, in call order; answers get category 0. send_record()
// returns 1 and answer() returns 7, a value the answer test looks for to see that the result is
// passed through.
struct recording_service : engine_service {
  int set_dns_cache(int) override { return 0; }
  int add_banner_size(unsigned, unsigned) override { return 0; }
  int add_keyword(const char*) override { return 0; }
  int send_record(int category, int code, const void* data, uint32_t length, int, int, int) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    records.push_back({category, code, std::vector<uint8_t>(bytes, bytes + length)});
    return 1;
  }
  int answer(int code, const void* data, uint32_t length, int, int, int) override {
    const auto* bytes = static_cast<const uint8_t*>(data);
    records.push_back({0, code, std::vector<uint8_t>(bytes, bytes + length)});
    return 7;
  }
  double time_to_date(uint32_t, uint32_t) override { return 0; }
  std::vector<sent> records;
};

// The bytes of a rule record: mask, bits, pattern and its zero.
std::vector<uint8_t> rule_bytes(uint32_t bits, const std::string& pattern) {
  // The mask 0x58F7FFFE with its low byte first.
  std::vector<uint8_t> out = {0xFE, 0xFF, 0xF7, 0x58};
  // The bits are also stored low byte first: 0x00400404 becomes 04 04 40 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  out.insert(out.end(), pattern.begin(), pattern.end());
  out.push_back(0);
  return out;
}

// The pattern starts at byte 8, after the mask and the bits, and is read up to its zero. Use it
// for rule records only: the clear record has just four bytes.
std::string pattern_of(const sent& record) {
  return std::string(reinterpret_cast<const char*>(record.bytes.data()) + 8);
}

// A site's record holds the resolved result, with "*" filled in for the items the site leaves
// open, so a change to "*" alters the records of such sites too. For plain.example that is 0x4 for
// blocked JavaScript, 0x400 for prompted cookies and 0x00400000 for blocked GIFs, together
// 0x00400404.
TEST(rule_push, records_carry_the_bits_of_each_case) {
  site_settings settings;
  settings.web.set_state(content_item::javascript, item_state::block);
  settings.web.set_state(content_item::cookies, item_state::prompt);
  settings.web.set_state(content_item::animated_gif, item_state::block);
  host_config* plain = settings.sites.add_site("plain.example");
  host_config* gif = settings.sites.add_site("gif.example");
  gif->set_state(content_item::animated_gif, item_state::first_frame);
  host_config* own = settings.sites.add_site("own.example");
  // Adds 0x08000000 for the referrers, while the permitted JavaScript below takes away the 0x4
  // that "*" would give; cookies and GIFs still come from "*", which makes 0x08400400.
  own->set_state(content_item::referrers, item_state::block);
  own->set_state(content_item::javascript, item_state::permit);
  host_config all_permitted;
  all_permitted.set_host("*", true);
  const struct {
    const host_config* config;
    bool new_site;
    uint32_t bits;
  } cases[] = {
      {plain, false, 0x00400404},  // every item from "*": JavaScript blocked, cookies prompted, GIF blocked
      {gif, false, 0x00800404},    // only the first frame, whatever "*" holds
      {own, false, 0x08400400},    // its own referrers and JavaScript, the rest from "*"
      {&all_permitted, true, 0x00040000},
      {&all_permitted, false, 0},
  };
  for (const auto& c : cases) {
    recording_service service;
    ASSERT_TRUE(settings.push_host_rules(&service, *c.config, c.new_site));
    ASSERT_EQ(service.records.size(), 1u);
    EXPECT_EQ(service.records[0].category, 6);
    EXPECT_EQ(service.records[0].code, 22);
    EXPECT_EQ(service.records[0].bytes, rule_bytes(c.bits, c.config->get_name())) << c.config->get_name();
  }
  // Without a service the push reports failure, unlike apply_rules() and clear_rules(), which
  // return 1.
  EXPECT_FALSE(settings.push_host_rules(nullptr, settings.web, false));
}

// Prompt and block of each item give its bits; the two bits no state sets
// always reach the host clear.
TEST(rule_push, every_item_sets_its_own_bits) {
  // Both tables are indexed by item number. A 0 means that the state sets no bit for that item:
  // prompt has none for items 5 to 7, and item 11 has none in either table.
  const uint32_t block[] = {0x2,   0x10, 0x40,  0x08000000, 0x20,  0x00200000, 0x00400000,
                            0x00100000, 0x4, 0x8, 0x100, 0, 0x80};
  const uint32_t prompt[] = {0x400, 0x2000, 0x8000, 0x10000000, 0x4000, 0, 0, 0, 0x800, 0x1000, 0x20000, 0, 0x10000};
  uint32_t all = 0;
  for (int item = 0; item < kItemCount; ++item) {
    host_config config;
    config.set_host("*", true);
    config.set_state(item, item_state::block);
    // The configuration is "*" itself, so there is no other one to fall back on and null is
    // passed.
    EXPECT_EQ(content_rule_bits(config, nullptr, false), block[item]) << item;
    // Replaces the block state in the same object, so the result must hold the prompt bit alone
    // and not both.
    config.set_state(item, item_state::prompt);
    EXPECT_EQ(content_rule_bits(config, nullptr, false), prompt[item]) << item;
    all |= block[item] | prompt[item];
  }
  // Adds the two bits the loop cannot produce, the first-frame bit and the new-site bit. With
  // 0x40000200, which no state sets, the union must be exactly the mask; a new rule bit therefore
  // has to be added to the mask as well.
  all |= 0x00800000 | kNewSiteBit;
  EXPECT_EQ(all | 0x40000200, kContentRuleMask);
  EXPECT_EQ(all & 0x40000200, 0u);
}

// The web flag governs "*" and the sites, the mail flag just "@mail". Sites follow the two
// built-in configurations in name order without regard to case, so "B.example" comes between
// "a.example" and "c.example" although it was added last.
TEST(rule_push, apply_pushes_by_the_filtering_flags_in_name_order) {
  const struct {
    bool web, mail, new_site;
    std::vector<std::string> patterns;
  } cases[] = {
      {true, true, false, {"*", "@mail", "a.example", "B.example", "c.example"}},
      {false, true, false, {"@mail"}},
      {true, false, true, {"*", "a.example", "B.example", "c.example"}},
      {false, false, false, {}},
  };
  for (const auto& c : cases) {
    site_settings settings;
    for (const char* name : {"c.example", "a.example", "B.example"}) settings.sites.add_site(name);
    settings.web_filtering = c.web;
    settings.mail_filtering = c.mail;
    settings.new_site = c.new_site;
    recording_service service;
    // The result is 1 even in the last case, where nothing is pushed.
    EXPECT_EQ(settings.apply_rules(&service), 1);
    std::vector<std::string> patterns;
    for (const sent& s : service.records) patterns.push_back(pattern_of(s));
    EXPECT_EQ(patterns, c.patterns);
    // Only "*" carries the new-site bit.
    for (const sent& s : service.records)
      EXPECT_EQ(s.bytes, rule_bytes(pattern_of(s) == "*" && c.new_site ? kNewSiteBit : 0, pattern_of(s)));
  }
  site_settings settings;
  EXPECT_EQ(settings.apply_rules(nullptr), 1);
  EXPECT_EQ(settings.clear_rules(nullptr), 1);
}

// The clear record is the mask alone, without bits or pattern, under code 9 instead of 22. It is
// sent even if no rules were applied before.
TEST(rule_push, clear_withdraws_every_record_by_the_mask) {
  site_settings settings;
  recording_service service;
  EXPECT_EQ(settings.clear_rules(&service), 1);
  ASSERT_EQ(service.records.size(), 1u);
  EXPECT_EQ(service.records[0].category, 6);
  EXPECT_EQ(service.records[0].code, 9);
  EXPECT_EQ(service.records[0].bytes, (std::vector<uint8_t>{0xFE, 0xFF, 0xF7, 0x58}));
}

// A name that reached the entry by a path that skipped the list's check is
// still never pushed.
TEST(rule_push, a_site_name_the_record_cannot_hold_is_not_pushed) {
  site_settings settings;
  recording_service service;
  host_config odd;
  // set_host() takes the name as it is, space included, so the refusal has to come from the push
  // itself.
  odd.set_host("a b", false);
  EXPECT_FALSE(settings.push_host_rules(&service, odd, false));
  host_config longest;
  // A name of 1016 characters still goes out: 8 bytes of mask and bits, the name and its zero make
  // 1025. The single record also shows that the refused name sent nothing.
  longest.set_host(std::string(1016, 'x').c_str(), false);
  EXPECT_TRUE(settings.push_host_rules(&service, longest, false));
  ASSERT_EQ(service.records.size(), 1u);
  EXPECT_EQ(service.records[0].bytes.size(), 1016u + 9u);
}

// Models the lookup in two steps, from id to handle and from handle to record. Id 42 gives handle
// 5 and the known record, 43 gives handle 6 that has no record, and any other id gives 0, no
// request.
struct fake_requests : request_info_service {
  const request_info_record* record(uintptr_t handle) override { return handle == 5 ? &known : nullptr; }
  uintptr_t find(uint32_t id) override { return id == 42 ? 5 : id == 43 ? 6 : 0; }
  request_info_record known;
};

TEST(host_questions, request_texts_are_cut_to_the_buffer) {
  fake_requests requests;
  requests.known.text = "http://ads.example/x";
  const struct {
    request_info_service* service;
    uint32_t id;
    size_t size;
    bool found;
    std::string text;
  } cases[] = {
      {&requests, 42, 100, true, "http://ads.example/x"}, {&requests, 42, 8, true, "http://"},
      {&requests, 43, 100, true, ""},                     {&requests, 44, 100, false, ""},
      {nullptr, 42, 100, false, ""},                      {&requests, 42, 1, true, ""},
  };
  for (const auto& c : cases) {
    char buffer[100];
    // Leaves no zero in the buffer, so the terminator must come from the call, also in the cases
    // that return false.
    std::memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(get_request_text(c.service, c.id, buffer, c.size), c.found) << c.id << " " << c.size;
    EXPECT_EQ(std::string(buffer), c.text);
  }
  char untouched[2] = {'q', 0};
  // With size 0 there is no room even for a terminator: the request still counts as found and the
  // buffer stays as it was.
  EXPECT_TRUE(get_request_text(&requests, 42, untouched, 0));
  EXPECT_EQ(untouched[0], 'q');
  // A record without a text gives an empty string, as a missing record does.
  requests.known.text = nullptr;
  char empty[10] = "zz";
  EXPECT_TRUE(get_request_text(&requests, 42, empty, sizeof empty));
  EXPECT_STREQ(empty, "");
}

// An answer is three 32-bit values, low byte first: request id, flag and decision. 0x01020304 with
// flag 1 and true becomes 4 3 2 1, 1 0 0 0, 1 0 0 0. The service's own result is returned, and 0
// if there is no service.
TEST(host_questions, answers_carry_request_flag_and_decision) {
  recording_service service;
  EXPECT_EQ(answer_request(&service, 0x01020304, 1, true), 7);
  EXPECT_EQ(answer_request(&service, 9, 0, false), 7);
  ASSERT_EQ(service.records.size(), 2u);
  EXPECT_EQ(service.records[0].code, 2128);
  EXPECT_EQ(service.records[0].bytes, (std::vector<uint8_t>{4, 3, 2, 1, 1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(service.records[1].bytes, (std::vector<uint8_t>{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(answer_request(nullptr, 9, 0, false), 0);
}

}  // namespace
