// The rule base class: common fields, copies, comparison and storage.
#include "plugin_fw/rules/rule_base.h"

#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "plugin_fw/rules/rule_texts.h"

namespace {

// A number read straight into its member: a missing value leaves it, a
// shorter one fills its leading bytes.
void load_bytes(rule_storage* storage, rule_storage::section section, const char* key, void* member,
                unsigned size) {
  storage->get_value(key, section, member, size, nullptr, storage_flag::read_value, nullptr);
}

void store_bytes(rule_storage* storage, rule_storage::section section, const char* key,
                 const void* member, unsigned size) {
  storage->set_value(key, section, member, size, storage_flag::write_value);
}

int compare_numbers(uint32_t a, uint32_t b) {
  return static_cast<int>(a - b);
}

}  // namespace

// The three texts come from malloc or calloc in copy_rule_text and load_rule_text, hence free.
// Code that sets one of them by hand must hand over memory of the same kind.
rule_base::~rule_base() {
  std::free(name);
  std::free(description);
  std::free(category);
}

HRESULT rule_base::create_id() {
  return CoCreateGuid(&rule_id);
}

void rule_base::set_enable_bit(unsigned bit, bool on) {
  // The remainder keeps the shift within the mask's 32 bits, since a shift by 32 or more is
  // undefined. Bit 35 gives 35 % 32 = 3 and the mask 8, the same as bit 3.
  uint32_t mask = 1u << (bit % 32);
  if (on)
    enable_mask |= mask;
  else
    enable_mask &= ~mask;
}

int16_t rule_base::get_ip_protocol() const {
  return -1;
}

void rule_base::reset() {
  std::free(name);
  std::free(description);
  std::free(category);
  // Null pointers here keep a second reset, or the destructor, from freeing the same texts again.
  name = description = category = nullptr;
  actions = direction = enable_mask = 0;
  rule_id = GUID{};
}

bool rule_base::assign(const serializable_object* other) {
  // A rule copied into itself stays as it is (a reset first would lose it).
  if (other == this) return true;
  // This call is virtual, so it runs the most derived class's reset and also empties the lists
  // that subclasses add. It comes before the cast, so a null or foreign object answers false and
  // leaves this rule empty, not as it was.
  reset();
  auto* rule = dynamic_cast<const rule_base*>(other);
  if (!rule) return false;
  name = copy_rule_text(rule->name);
  description = copy_rule_text(rule->description);
  category = copy_rule_text(rule->category);
  // The copy shares the source's identifier until create_id gives one of them a new one.
  rule_id = rule->rule_id;
  actions = rule->actions;
  direction = rule->direction;
  enable_mask = rule->enable_mask;
  return true;
}

int rule_base::differs(const serializable_object* other) const {
  auto* rule = dynamic_cast<const rule_base*>(other);
  // The exact class counts, not just a common base: a TCP and a UDP rule with equal fields still
  // differ. Subclass overrides rely on this test when they cast other down without a further
  // check.
  if (!rule || typeid(*rule) != typeid(*this)) return 1;
  if (int d = compare_rule_texts(name, rule->name)) return d;
  if (int d = compare_rule_texts(description, rule->description)) return d;
  if (int d = compare_rule_texts(category, rule->category)) return d;
  auto* a = reinterpret_cast<const unsigned char*>(&rule_id);
  auto* b = reinterpret_cast<const unsigned char*>(&rule->rule_id);
  for (size_t i = 0; i < sizeof rule_id; ++i) {
    // This is the order of the bytes in memory, not of the numbers in the GUID. On little-endian
    // Windows a Data1 of 0x100 starts with byte 00 and so sorts before a Data1 of 1, which starts
    // with 01.
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  if (int d = compare_numbers(actions, rule->actions)) return d;
  if (int d = compare_numbers(direction, rule->direction)) return d;
  return compare_numbers(enable_mask, rule->enable_mask);
}

bool rule_base::load(rule_storage* storage, rule_storage::section section) {
  // The virtual reset clears the subclass lists too, and it must come first: the text pointers are
  // overwritten below without being freed, and load_bytes leaves a member alone when its value is
  // missing. A rule stored without "Actions" thus loads with 0, not with the previous rule's
  // actions.
  reset();
  name = load_rule_text(storage, section, "RuleName");
  description = load_rule_text(storage, section, "RuleDescr");
  category = load_rule_text(storage, section, "RuleCategory");
  load_bytes(storage, section, "RuleID", &rule_id, sizeof rule_id);
  load_bytes(storage, section, "Direction", &direction, sizeof direction);
  load_bytes(storage, section, "Actions", &actions, sizeof actions);
  load_bytes(storage, section, "RuleEnableMask", &enable_mask, sizeof enable_mask);
  return true;
}

bool rule_base::store(rule_storage* storage, rule_storage::section section) const {
  // A null text is written as a value of 0 bytes, which load_rule_text turns back into null.
  store_rule_text(storage, section, "RuleName", name);
  store_rule_text(storage, section, "RuleDescr", description);
  store_rule_text(storage, section, "RuleCategory", category);
  store_bytes(storage, section, "RuleID", &rule_id, sizeof rule_id);
  store_bytes(storage, section, "Direction", &direction, sizeof direction);
  store_bytes(storage, section, "Actions", &actions, sizeof actions);
  store_bytes(storage, section, "RuleEnableMask", &enable_mask, sizeof enable_mask);
  return true;
}

char* safe_mbsnbcpy(char* dest, const char* source, int count) {
  if (count <= 0) return dest;
  if (!source) {
    dest[0] = '\0';
    return dest;
  }
  _mbsnbcpy(reinterpret_cast<unsigned char*>(dest), reinterpret_cast<const unsigned char*>(source),
            static_cast<size_t>(count));
  // _mbsnbcpy adds no zero when the source fills the whole count. With count 4 and "abcdef" it
  // writes "abcd", and this line makes that "abc".
  dest[count - 1] = '\0';
  return dest;
}
