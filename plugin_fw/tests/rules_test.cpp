// The rule classes: storage form, copies, comparison, field maps, the class
// registry and the bounded text copy.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "plugin_fw/rules/rule_classes.h"
#include "plugin_fw/storage/rule_storage_mem.h"

namespace {

// Rules made by a factory are given back through release() instead of delete, so this deleter lets
// a unique_ptr hold one reference.
struct rule_deleter {
  void operator()(rule_base* rule) const { rule->release(); }
};
using rule_ptr = std::unique_ptr<rule_base, rule_deleter>;

// One row per concrete class. The name must match the one in the registry, and protocol is what
// get_ip_protocol must return: the IP protocol number, or 0 for the class that carries its own
// list of protocols.
struct rule_class {
  const char* name;
  rule_factory create;
  int16_t protocol;
};

const rule_class all_classes[] = {
    {"rule_firewall_tcp", &rule_firewall_tcp::create, 6},
    {"rule_firewall_udp", &rule_firewall_udp::create, 17},
    {"rule_firewall_icmp", &rule_firewall_icmp::create, 1},
    {"rule_firewall_protocol", &rule_firewall_protocol::create, 0},
    {"rule_tdi_tcp", &rule_tdi_tcp::create, 6},
    {"rule_tdi_udp", &rule_tdi_udp::create, 17},
};

// Rule texts are released with free, so they must come from malloc and not from new or a literal.
// The length includes the closing zero: "name" takes 5 units, or 10 bytes.
char16_t* wide(const char16_t* text) {
  size_t n = std::char_traits<char16_t>::length(text) + 1;
  auto* copy = static_cast<char16_t*>(std::malloc(n * sizeof(char16_t)));
  std::memcpy(copy, text, n * sizeof(char16_t));
  return copy;
}

// The list receives the pointer itself, and the tests never free the item afterwards. A null dns
// stays null, so that lists with and without a host name are both covered. The full mask makes the
// entry a single address.
void add_address(addr_ranges_list& list, uint32_t addr, const char* dns) {
  auto* item = new addr_mask;
  item->Addr = addr;
  item->Mask = 0xFFFFFFFF;
  item->DNS = dns ? strdup(dns) : nullptr;
  list.add(item);
}

// Gives every field of whatever class the rule is a value.
void fill(rule_base& rule) {
  // The text pointers are overwritten without being freed, so fill expects a rule whose texts are
  // still null. The empty category is deliberately not null, since the two are stored differently.
  rule.name = wide(u"name");
  rule.description = wide(u"description");
  rule.category = wide(u"");
  rule.actions = 3;
  rule.direction = 434;
  // The highest and lowest bits are both set, so a mask cut short or sign-mangled on the way
  // through storage would show.
  rule.enable_mask = 0x80000001;
  rule.create_id();
  // The casts choose the lists by the rule's real class, so one function serves all six. The
  // firewall rules get local and remote addresses, the tdi rules only remote ones.
  if (auto* r = dynamic_cast<rule_firewall_base*>(&rule)) {
    add_address(r->local_addresses, 1, "local");
    add_address(r->remote_addresses, 2, nullptr);
    add_address(r->remote_addresses, 3, nullptr);
  }
  if (auto* r = dynamic_cast<rule_tdi_base*>(&rule)) add_address(r->remote_addresses, 4, "remote");
  auto add_ports = [](_cloneable_list_t<port_range>& ports) {
    // The range 80 to 80 is there twice on purpose: a list that dropped duplicates would come back
    // with two entries instead of three.
    for (port_range range : {port_range{{80, 80}}, port_range{{1024, 2048}}, port_range{{80, 80}}})
      ports.add(range);
  };
  if (auto* r = dynamic_cast<rule_firewall_with_ports*>(&rule)) add_ports(r->local_ports);
  if (auto* r = dynamic_cast<rule_tdi_with_port*>(&rule)) add_ports(r->remote_ports);
  if (auto* r = dynamic_cast<rule_firewall_icmp*>(&rule)) {
    r->icmp_types.add(8);
    r->icmp_types.add(0);
  }
  if (auto* r = dynamic_cast<rule_firewall_protocol*>(&rule)) r->protocols.add(47);
}

std::string bytes_of(rule_storage& s, const char* path) {
  unsigned length = 0;
  if (!s.get_value(path, nullptr, nullptr, 0, &length, 256, nullptr)) return "<none>";
  std::string bytes(length, '\0');
  s.get_value(path, nullptr, bytes.data(), length, nullptr, 256, nullptr);
  return bytes;
}

TEST(RuleClasses, EveryClassStoresAndLoadsBackEqual) {
  for (const auto& c : all_classes) {
    SCOPED_TRACE(c.name);
    rule_ptr stored(c.create());
    fill(*stored);
    rule_storage_mem storage;
    ASSERT_TRUE(stored->store(&storage, nullptr));
    // Loading into a second, new object means that equality can only come from what was stored.
    rule_ptr loaded(c.create());
    ASSERT_TRUE(loaded->load(&storage, nullptr));
    EXPECT_EQ(loaded->differs(stored.get()), 0);
    EXPECT_EQ(stored->get_ip_protocol(), c.protocol);
  }
}

TEST(RuleClasses, NewRuleIsEmptyAndResetMakesItEmptyAgain) {
  rule_ptr rule(rule_firewall_tcp::create());
  EXPECT_EQ(rule->name, nullptr);
  EXPECT_EQ(std::memcmp(&rule->rule_id, &GUID_NULL, sizeof(GUID)), 0);
  EXPECT_EQ(rule->create_id(), S_OK);
  EXPECT_NE(std::memcmp(&rule->rule_id, &GUID_NULL, sizeof(GUID)), 0);
  GUID first = rule->rule_id;
  rule->create_id();
  // A second create_id replaces the id with a new one instead of keeping the first.
  EXPECT_NE(std::memcmp(&rule->rule_id, &first, sizeof(GUID)), 0);
  fill(*rule);
  rule->reset();
  // A newly made rule serves as the measure of empty, so a field that reset forgets makes differs
  // nonzero.
  rule_ptr fresh(rule_firewall_tcp::create());
  EXPECT_EQ(rule->differs(fresh.get()), 0);
  EXPECT_EQ(static_cast<rule_firewall_tcp*>(rule.get())->local_ports.count, 0);
}

TEST(RuleTexts, StoredAsUtf16WithTheirZeroAndNullAsNoBytes) {
  rule_ptr rule(rule_firewall_udp::create());
  rule->name = wide(u"ab");
  rule->description = wide(u"");
  rule_storage_mem storage;
  rule->store(&storage, nullptr);
  // Two characters and the zero make 6 bytes, and an empty text is its zero alone, 2 bytes. A null
  // text is still written, but with a length of 0.
  EXPECT_EQ(bytes_of(storage, "RuleName"), std::string("a\0b\0\0\0", 6));
  EXPECT_EQ(bytes_of(storage, "RuleDescr"), std::string("\0\0", 2));
  EXPECT_EQ(bytes_of(storage, "RuleCategory"), "");
  rule_ptr loaded(rule_firewall_udp::create());
  loaded->load(&storage, nullptr);
  // The difference survives loading: 2 zero bytes come back as an allocated empty text, no bytes
  // as null.
  ASSERT_NE(loaded->description, nullptr);
  EXPECT_EQ(loaded->description[0], u'\0');
  EXPECT_EQ(loaded->category, nullptr);
  EXPECT_EQ(loaded->differs(rule.get()), 0);
}

TEST(RuleTexts, TextsReadAreAlwaysTerminated) {
  const std::pair<std::string, std::u16string> cases[] = {
      {std::string("a\0b\0", 4), u"ab"},  // written without its zero
      {std::string("a\0b", 3), u"ab"},    // an odd byte count
      {std::string("a\0b\0\0\0", 6), u"ab"},
  };
  for (const auto& [stored, expected] : cases) {
    rule_storage_mem storage;
    // The raw bytes are put into storage directly, because store would add the closing zero. In
    // the 3-byte case the last character lacks its high byte, which load must supply as zero to
    // yield "ab".
    storage.set_value("RuleName", nullptr, stored.data(), static_cast<unsigned>(stored.size()),
                      512);
    rule_ptr rule(rule_tdi_tcp::create());
    rule->load(&storage, nullptr);
    ASSERT_NE(rule->name, nullptr);
    EXPECT_EQ(std::u16string(rule->name), expected);
  }
}

TEST(RuleElements, PortsKeepOrderAndDuplicates) {
  rule_ptr a(rule_firewall_tcp::create());
  rule_ptr b(rule_firewall_tcp::create());
  auto& pa = static_cast<rule_firewall_tcp&>(*a).remote_ports;
  auto& pb = static_cast<rule_firewall_tcp&>(*b).remote_ports;
  for (uint16_t p : {80, 443, 80}) pa.add({{p, p}});
  // Both lists hold the same three ports in another order, so differs must be nonzero: order
  // counts, not just content.
  for (uint16_t p : {443, 80, 80}) pb.add({{p, p}});
  EXPECT_NE(a->differs(b.get()), 0);
  rule_storage_mem storage;
  a->store(&storage, nullptr);
  // The target already has three ports. A count of 3 afterwards, and not 6, shows that load
  // replaces a list instead of appending to it.
  EXPECT_EQ(b->load(&storage, nullptr), true);
  EXPECT_EQ(a->differs(b.get()), 0);
  ASSERT_EQ(pb.count, 3);
  EXPECT_EQ(pb.first->next->data.bounds[0], 443);
}

TEST(RuleElements, LoadedFromStoredValuesInOrder) {
  rule_storage_mem storage;
  rule_storage::section ports = nullptr;
  ASSERT_EQ(storage.open_section("RemotePortRanges", nullptr, &ports, 513, nullptr), 1);
  const uint16_t first[2] = {21, 22}, second[2] = {8080, 8081};
  // Repeating the name "Port" within a section adds another value and does not overwrite the
  // earlier one; load then reads them in the order they were set.
  storage.set_value("Port", ports, first, 4, 5);
  storage.set_value("Port", ports, second, 4, 5);
  // A value shorter than a port range fills only its leading bytes.
  const uint16_t short_one = 53;
  storage.set_value("Port", ports, &short_one, 2, 5);
  rule_ptr rule(rule_tdi_udp::create());
  rule->load(&storage, nullptr);
  auto& r = static_cast<rule_tdi_udp&>(*rule);
  EXPECT_EQ(r.local_ports.count, 0);
  ASSERT_EQ(r.remote_ports.count, 3);
  auto* n = r.remote_ports.first;
  EXPECT_EQ(n->data.bounds[0], 21);
  EXPECT_EQ(n->next->data.bounds[1], 8081);
  // The 2-byte value fills only the first bound, so the range becomes 53 and 0. The second bound
  // must be zero and not a leftover of the 8081 read before it.
  EXPECT_EQ(n->next->next->data.bounds[0], 53);
  EXPECT_EQ(n->next->next->data.bounds[1], 0);
}

TEST(RuleElements, StoreReplacesTheValuesOfTheSubsection) {
  rule_ptr rule(rule_firewall_icmp::create());
  auto& types = static_cast<rule_firewall_icmp&>(*rule).icmp_types;
  types.add(3);
  rule_storage_mem storage;
  rule->store(&storage, nullptr);
  types.clear();
  types.add(8);
  // The second store has to drop the old values of the subsection first. Otherwise the loaded rule
  // would have both 3 and 8, a count of 2.
  rule->store(&storage, nullptr);
  rule_ptr loaded(rule_firewall_icmp::create());
  loaded->load(&storage, nullptr);
  auto& got = static_cast<rule_firewall_icmp&>(*loaded).icmp_types;
  ASSERT_EQ(got.count, 1);
  EXPECT_EQ(got.first->data, 8);
}

TEST(RuleAssign, BetweenClasses) {
  rule_ptr udp(rule_firewall_udp::create());
  fill(*udp);
  rule_ptr tcp(rule_firewall_tcp::create());
  // The assignment succeeds although the two classes number their port fields differently:
  // remote_ports has id 8 in the tcp map, where the udp map has 9.
  ASSERT_TRUE(tcp->assign(udp.get()));
  auto& t = static_cast<rule_firewall_tcp&>(*tcp);
  EXPECT_EQ(t.local_ports.count, 3);
  EXPECT_EQ(t.local_addresses.count, 1);
  // Same fields, another class.
  EXPECT_EQ(tcp->differs(udp.get()), 1);

  rule_ptr icmp(rule_firewall_icmp::create());
  fill(*icmp);
  // False does not mean that nothing happened. The fields both classes share are still copied,
  // here the name and two remote addresses, while the ports, which the icmp rule lacks, end up
  // empty.
  EXPECT_FALSE(tcp->assign(icmp.get()));
  EXPECT_EQ(t.local_ports.count, 0);
  EXPECT_EQ(t.remote_addresses.count, 2);
  EXPECT_EQ(std::u16string(t.name), u"name");

  rule_ptr tdi(rule_tdi_tcp::create());
  fill(*tdi);
  EXPECT_FALSE(icmp->assign(tdi.get()));
  // The icmp rule had one local address from fill. The tdi source provides none, so the old entry
  // must go and not linger.
  EXPECT_EQ(static_cast<rule_firewall_icmp&>(*icmp).local_addresses.count, 0);
}

TEST(RuleAssign, IntoItselfChangesNothing) {
  for (const auto& c : all_classes) {
    SCOPED_TRACE(c.name);
    rule_ptr rule(c.create());
    fill(*rule);
    // The copy is taken before the self-assignment because comparing the rule with itself
    // afterwards would prove nothing. An assign that cleared its target before reading the source
    // would lose every list here.
    rule_ptr copy(c.create());
    ASSERT_TRUE(copy->assign(rule.get()));
    ASSERT_TRUE(rule->assign(rule.get()));
    EXPECT_EQ(rule->differs(copy.get()), 0);
  }
}

TEST(RuleAssign, FromAnObjectThatIsNoRuleResets) {
  rule_ptr rule(rule_firewall_tcp::create());
  fill(*rule);
  // An address list stands in for any object that is not a rule: assign returns false and leaves
  // the target empty, and differs answers 1.
  addr_ranges_list list;
  EXPECT_FALSE(rule->assign(&list));
  EXPECT_EQ(rule->name, nullptr);
  EXPECT_EQ(static_cast<rule_firewall_tcp&>(*rule).local_ports.count, 0);
  EXPECT_EQ(rule->differs(&list), 1);
}

TEST(RuleDiffers, FieldsInTheirOrder) {
  rule_ptr a(rule_firewall_protocol::create());
  rule_ptr b(rule_firewall_protocol::create());
  fill(*a);
  // The copy is renewed before each change below, so that exactly one field differs at a time and
  // the result can be traced to it.
  b->assign(a.get());
  ASSERT_EQ(a->differs(b.get()), 0);
  // The rule owns this text, so it is freed before the pointer is cleared.
  std::free(b->name);
  b->name = nullptr;
  // The sign depends on which side lacks the text: -1 when the argument does, 1 when the rule
  // asked does.
  EXPECT_EQ(a->differs(b.get()), -1);
  EXPECT_EQ(b->differs(a.get()), 1);
  b->assign(a.get());
  b->actions = a->actions + 2;
  // For actions the result is the plain difference: 3 - 5 = -2.
  EXPECT_EQ(a->differs(b.get()), -2);
  b->assign(a.get());
  static_cast<rule_firewall_protocol&>(*b).protocols.add(6);
  // The lists are {47} and {47, 6}. With equal beginnings, the shorter one gives -1.
  EXPECT_EQ(a->differs(b.get()), -1);
}

TEST(RuleEnableBits, BitNumberIsTakenModulo32) {
  rule_ptr rule(rule_tdi_udp::create());
  // 33 modulo 32 is 1, so the mask becomes 2. Setting bit 31 gives 0x80000002, and clearing bit 1
  // leaves 0x80000000.
  rule->set_enable_bit(33, true);
  EXPECT_EQ(rule->enable_mask, 2u);
  rule->set_enable_bit(31, true);
  rule->set_enable_bit(1, false);
  EXPECT_EQ(rule->enable_mask, 0x80000000u);
}

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

TEST(RuleFieldMaps, IdsInOrderWithTheirMembers) {
  // The ids are listed in the order of the map, which is not ascending, so adding or moving a
  // field in a rule class means changing its row here too.
  struct map_case {
    rule_factory create;
    std::vector<uint32_t> ids;
  };
  const map_case cases[] = {
      {&rule_firewall_tcp::create, {1, 2, 3, 4, 5, 10, 8, 13, 11, 14, 15, 16, 17, 18, 19, 20}},
      {&rule_firewall_udp::create, {1, 2, 3, 4, 5, 10, 9, 13, 12, 14, 15, 16, 17, 18, 19, 20}},
      {&rule_firewall_icmp::create, {1, 2, 3, 4, 6, 5, 10, 13, 15, 16, 17, 20}},
      {&rule_firewall_protocol::create, {1, 2, 3, 4, 7, 5, 10, 13, 15, 16, 17, 19, 20}},
      {&rule_tdi_tcp::create, {1, 2, 3, 4, 5, 10, 8, 11, 14, 15, 16, 17, 18, 20}},
      {&rule_tdi_udp::create, {1, 2, 3, 4, 5, 10, 9, 12, 14, 15, 16, 17, 18, 20}},
  };
  for (const auto& c : cases) {
    rule_ptr rule(c.create());
    SCOPED_TRACE(typeid(*rule).name());
    int count = -1;
    const rule_field_entry* map = rule->get_field_map(&count);
    ASSERT_EQ(count, static_cast<int>(c.ids.size()));
    // The count pointer is optional, and repeated calls return the same array, not a new one.
    EXPECT_EQ(rule->get_field_map(nullptr), map);
    // Offsets in the map count from the start of the rule object, so adding one to this address
    // must give the member itself.
    auto* base = reinterpret_cast<const char*>(rule.get());
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(map[i].id, c.ids[i]);
      EXPECT_EQ(map[i].reserved, 0u);
      const char* member = base + map[i].offset;
      switch (map[i].type) {
        case rule_field_type::text:
          EXPECT_TRUE(member == reinterpret_cast<const char*>(&rule->name) ||
                      member == reinterpret_cast<const char*>(&rule->description) ||
                      member == reinterpret_cast<const char*>(&rule->category));
          break;
        case rule_field_type::rule_id:
          EXPECT_EQ(member, reinterpret_cast<const char*>(&rule->rule_id));
          break;
        case rule_field_type::direction:
        // Two entry types refer to the one direction member, so their offsets must be equal.
        case rule_field_type::direction_second:
          EXPECT_EQ(member, reinterpret_cast<const char*>(&rule->direction));
          break;
        case rule_field_type::actions:
          EXPECT_EQ(member, reinterpret_cast<const char*>(&rule->actions));
          break;
        // The remaining types describe members placed after enable_mask, the lists of the derived
        // classes among them. Using offsetof on a class with virtual functions is only
        // conditionally supported, which is why the warning is switched off above.
        default: EXPECT_GT(map[i].offset, offsetof(rule_base, enable_mask));
      }
    }
  }
  rule_firewall_tcp tcp;
  int count = 0;
  const rule_field_entry* map = tcp.get_field_map(&count);
  // Index 6 is the entry with id 8 and index 7 the one with id 13, going by the tcp row above.
  EXPECT_EQ(reinterpret_cast<const char*>(&tcp) + map[6].offset,
            reinterpret_cast<const char*>(&tcp.remote_ports));
  EXPECT_EQ(reinterpret_cast<const char*>(&tcp) + map[7].offset,
            reinterpret_cast<const char*>(&tcp.local_addresses));
  EXPECT_EQ(map[7].type, rule_field_type::address_ranges);
  rule_firewall_icmp icmp;
  map = icmp.get_field_map(&count);
  EXPECT_EQ(reinterpret_cast<const char*>(&icmp) + map[4].offset,
            reinterpret_cast<const char*>(&icmp.icmp_types));
  EXPECT_EQ(map[7].type, rule_field_type::icmp_types);
}

// This exists for its address: had the second registration won, the name would lead to this
// function and the comparison with the real factory would fail.
rule_base* other_factory() {
  return nullptr;
}

TEST(RuleRegistry, SixClassesOnceEachAndTheFirstRegistrationStays) {
  auto& registry = dyncreate_manager::instance();
  // Every file that includes the rule classes registered them again.
  register_rule_classes();
  // The name is taken already, so the whole registration is ignored: the factory stays as it was,
  // and the type name "other" is not entered either.
  registry.register_class("rule_firewall_tcp", &other_factory, "other");
  ASSERT_EQ(registry.classes.count, 6);
  std::vector<std::string> names;
  // The list keeps the order of registration, so the expected names are compared in sequence and
  // not as a set.
  for (auto* n = registry.classes.first; n; n = n->next) names.push_back(n->data->class_name);
  EXPECT_EQ(names, (std::vector<std::string>{"rule_firewall_tcp", "rule_firewall_udp",
                                             "rule_firewall_icmp", "rule_firewall_protocol",
                                             "rule_tdi_tcp", "rule_tdi_udp"}));
  for (const auto& c : all_classes) {
    SCOPED_TRACE(c.name);
    auto* by_name = registry.by_name.find(c.name);
    ASSERT_NE(by_name, nullptr);
    EXPECT_EQ(by_name->value->factory, c.create);
    rule_ptr made(by_name->value->factory());
    // The type index is keyed by the runtime type name of a made object, not by the class name.
    // Both lookups must end at the same entry.
    auto* by_type = registry.by_type.find(typeid(*made).name());
    ASSERT_NE(by_type, nullptr);
    EXPECT_EQ(by_type->value, by_name->value);
  }
  EXPECT_EQ(registry.by_type.find("other"), nullptr);
}

TEST(SafeMbsnbcpy, CopiesAtMostCountLessOneBytes) {
  struct copy_case {
    const char* source;
    int count;
    std::string expected;  // all count bytes of dest
  };
  // The count includes the closing zero, so "abcdef" with 4 keeps three letters. A short source is
  // padded with zeros up to the count, while a null source writes just one zero. A count of 0
  // writes nothing.
  const copy_case cases[] = {
      {"abcdef", 4, std::string("abc\0", 4)},
      {"ab", 5, std::string("ab\0\0\0", 5)},
      {nullptr, 3, std::string("\0##", 3)},
      {"abc", 0, "###"},
  };
  for (const auto& c : cases) {
    char dest[8];
    // The filler shows which bytes were written; any '#' left over was not touched.
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(safe_mbsnbcpy(dest, c.source, c.count), dest);
    // With a count of 0 there would be nothing to compare, so three bytes are checked to show that
    // they still hold the filler.
    size_t shown = c.count ? static_cast<size_t>(c.count) : 3;
    EXPECT_EQ(std::string(dest, shown), c.expected);
  }
}

}  // namespace
