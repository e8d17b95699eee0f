// The active-content rule records, their push and withdrawal, and the answers to the host's questions.
#include "site_rules.h"

#include <cstring>

namespace {

// Block and prompt bits of each item (Animated GIF has its own pair, the
// navigation scripts none).
struct item_bits {
  uint32_t block;
  uint32_t prompt;
};
constexpr item_bits kBits[kItemCount] = {
    {0x00000002, 0x00000400}, {0x00000010, 0x00002000}, {0x00000040, 0x00008000}, {0x08000000, 0x10000000},
    {0x00000020, 0x00004000}, {0x00200000, 0},          {0, 0},                   {0x00100000, 0},
    {0x00000004, 0x00000800}, {0x00000008, 0x00001000}, {0x00000100, 0x00020000}, {0, 0},
    {0x00000080, 0x00010000},
};
constexpr uint32_t kGifBlock = 0x00400000;
constexpr uint32_t kGifFirstFrame = 0x00800000;

}  // namespace

namespace {

// The bits of each item's states, by item and state value.
struct state_bits_table {
  uint32_t bits[kItemCount][5];
};
constexpr state_bits_table make_state_bits() {
  state_bits_table t{};
  for (int item = 0; item < kItemCount; ++item) {
    t.bits[item][item_state::block] = kBits[item].block;
    t.bits[item][item_state::prompt] = kBits[item].prompt;
  }
  t.bits[content_item::animated_gif][item_state::block] = kGifBlock;
  t.bits[content_item::animated_gif][item_state::first_frame] = kGifFirstFrame;
  return t;
}
constexpr state_bits_table kStateBits = make_state_bits();

// The bits of 13 states; a 0 is taken from fallback when there is one. A
// state outside the table sets nothing.
uint32_t bits_of(const int32_t* states, const int32_t* fallback, bool new_site) {
  uint32_t bits = new_site ? kNewSiteBit : 0;
  for (int item = 0; item < kItemCount; ++item) {
    int32_t state = states[item];
    if (state == item_state::use_default && fallback) state = fallback[item];
    if (static_cast<uint32_t>(state) < 5) bits |= kStateBits.bits[item][state];
  }
  return bits;
}

// Fills the record's bits and pattern; the length to send, 0 when the
// name does not fit the record.
uint32_t fill_record(const char* name, uint32_t bits, host_rule_record& out) {
  const size_t length = strnlen(name, host_rule::max_pattern + 1);
  if (length == 0 || length > host_rule::max_pattern) return 0;
  out.bits = bits;
  std::memcpy(out.pattern, name, length + 1);
  return static_cast<uint32_t>(length + 9);
}

}  // namespace

uint32_t content_rule_bits(const host_config& config, const host_config* fallback, bool new_site) {
  return bits_of(config.get_states(), fallback ? fallback->get_states() : nullptr, new_site);
}

uint32_t build_host_rule(const host_config& config, const host_config* fallback, bool new_site,
                         host_rule_record& out) {
  const char* name = config.get_name();
  if (!name) return 0;
  // The global patterns are the plug-in's own; a site's name came from outside.
  if (!config.is_global() && !is_acceptable_site_name(name)) return 0;
  out.mask = kContentRuleMask;
  return fill_record(name, content_rule_bits(config, fallback, new_site), out);
}

site_settings::site_settings() {
  web.set_host("*", true);
  mail.set_host("@mail", true);
}

bool site_settings::push_host_rules(engine_service* service, const host_config& config, bool with_new_site) {
  const auto held = hold();
  if (!service) return false;
  host_rule_record record;
  const host_config* fallback = &config == &web ? nullptr : &web;
  const uint32_t length = build_host_rule(config, fallback, with_new_site, record);
  if (!length) return false;
  service->send_record(host_rule::web_category, host_rule::push_code, &record, length, 0, 0, 0);
  return true;
}

int site_settings::apply_rules(engine_service* service) {
  const auto held = hold();
  if (!service) return 1;
  if (web_filtering) push_host_rules(service, web, new_site);
  if (mail_filtering) push_host_rules(service, mail, false);
  if (!web_filtering) return 1;
  // One record for every site: the list took only names a record can hold.
  host_rule_record record;
  record.mask = kContentRuleMask;
  const int32_t* fallback = web.get_states();
  // The walk goes from node to entry to name, each its own block: the
  // entry and name two sites ahead are fetched while this one is built.
  host_list::node* at = sites.first();
  host_list::node* ahead = at ? host_list::next(at) : nullptr;
  while (at) {
    host_list::node* further = ahead ? host_list::next(ahead) : nullptr;
    if (further) {
      __builtin_prefetch(further->value);
      __builtin_prefetch(further->key);
    }
    if (const uint32_t length = fill_record(at->key, bits_of(at->value->get_states(), fallback, false), record))
      service->send_record(host_rule::web_category, host_rule::push_code, &record, length, 0, 0, 0);
    at = ahead;
    ahead = further;
  }
  return 1;
}

int site_settings::clear_rules(engine_service* service) {
  if (!service) return 1;
  const uint32_t mask = kContentRuleMask;
  const auto held = hold();
  service->send_record(host_rule::web_category, host_rule::clear_code, &mask, sizeof mask, 0, 0, 0);
  return 1;
}

bool get_request_text(request_info_service* service, uint32_t request_id, char* buffer, size_t size) {
  if (buffer && size > 0) buffer[0] = '\0';
  if (!service) return false;
  const uintptr_t handle = service->find(request_id);
  if (!handle) return false;
  const request_info_record* record = service->record(handle);
  if (!buffer || size == 0) return true;
  if (record && record->text) {
    const size_t length = strnlen(record->text, size - 1);
    std::memcpy(buffer, record->text, length);
    buffer[length] = '\0';
  }
  return true;
}

int answer_request(engine_service* service, uint32_t request_id, int flag, bool allow) {
  if (!service) return 0;
  host_answer_record answer;
  answer.request_id = request_id;
  answer.flag = static_cast<uint8_t>(flag);
  answer.allow = allow ? 1 : 0;
  return service->answer(host_rule::answer_code, &answer, sizeof answer, 0, 0, 0);
}
