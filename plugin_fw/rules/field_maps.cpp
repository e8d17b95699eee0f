// The field maps of the six rule classes, with the offsets of this build's
// layout.
#include <cstddef>
#include <iterator>

#include "plugin_fw/rules/rule_classes.h"

// The rule classes are polymorphic; their members' offsets are still fixed
// (no virtual bases), which is all the maps record.
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace {

namespace t = rule_field_type;

// A template because the offsets are taken separately in each class R, even though the ids and
// types are the same for all.
template <class R>
constexpr rule_field_entry common[] = {
    {1, t::text, offsetof(R, name), 0},
    {2, t::text, offsetof(R, description), 0},
    {3, t::text, offsetof(R, category), 0},
    {4, t::rule_id, offsetof(R, rule_id), 0},
};

// R is whatever that name means where the macro is used: the template parameter in the port maps,
// a macro of that name in the ICMP and protocol maps.
#define FIELD_ENTRY(id, type, member) \
  { id, type, static_cast<uint32_t>(offsetof(R, member)), 0 }

// Entries 1 to 4 of every map, then the class's own order.
template <class R>
constexpr rule_field_entry firewall_ports[] = {
    common<R>[0],
    common<R>[1],
    common<R>[2],
    common<R>[3],
    FIELD_ENTRY(5, t::direction, direction),
    FIELD_ENTRY(10, t::address_ranges, remote_addresses),
    FIELD_ENTRY(R::remote_port_id, t::port_ranges, remote_ports),
    FIELD_ENTRY(13, t::address_ranges, local_addresses),
    FIELD_ENTRY(R::local_port_id, t::port_ranges, local_ports),
    FIELD_ENTRY(14, t::direction_second, direction),
    FIELD_ENTRY(15, t::actions, actions),
    FIELD_ENTRY(16, t::actions, actions),
    FIELD_ENTRY(17, t::actions, actions),
    FIELD_ENTRY(18, t::actions, actions),
    FIELD_ENTRY(19, t::actions, actions),
    FIELD_ENTRY(20, t::actions, actions),
};

// Compared with firewall_ports this has no entries 13 and 19, which leaves 14 entries instead of
// 16. Ids 15 to 18 and 20 share the offset of actions, and 5 and 14 that of direction, so an entry
// is told apart by its id and type, not by its offset.
template <class R>
constexpr rule_field_entry tdi_ports[] = {
    common<R>[0],
    common<R>[1],
    common<R>[2],
    common<R>[3],
    FIELD_ENTRY(5, t::direction, direction),
    FIELD_ENTRY(10, t::address_ranges, remote_addresses),
    FIELD_ENTRY(R::remote_port_id, t::port_ranges, remote_ports),
    FIELD_ENTRY(R::local_port_id, t::port_ranges, local_ports),
    FIELD_ENTRY(14, t::direction_second, direction),
    FIELD_ENTRY(15, t::actions, actions),
    FIELD_ENTRY(16, t::actions, actions),
    FIELD_ENTRY(17, t::actions, actions),
    FIELD_ENTRY(18, t::actions, actions),
    FIELD_ENTRY(20, t::actions, actions),
};

// This map is no template, so R is defined by hand for common and FIELD_ENTRY, and undefined after
// the map so that the next one can define it anew.
#define R rule_firewall_icmp
// Entry 6 stands before 5, so a position in the map says nothing about the id: search by id, don't
// index with it. No port entries and no 14, 18 or 19 here.
constexpr rule_field_entry icmp_map[] = {
    common<R>[0],
    common<R>[1],
    common<R>[2],
    common<R>[3],
    FIELD_ENTRY(6, t::icmp_types, icmp_types),
    FIELD_ENTRY(5, t::direction, direction),
    FIELD_ENTRY(10, t::address_ranges, remote_addresses),
    FIELD_ENTRY(13, t::icmp_types, local_addresses),
    FIELD_ENTRY(15, t::actions, actions),
    FIELD_ENTRY(16, t::actions, actions),
    FIELD_ENTRY(17, t::actions, actions),
    FIELD_ENTRY(20, t::actions, actions),
};
#undef R

#define R rule_firewall_protocol
// Entry 7 takes the place that 6 has in the ICMP map, and 19 is present here, which makes 13
// entries against 12.
constexpr rule_field_entry protocol_map[] = {
    common<R>[0],
    common<R>[1],
    common<R>[2],
    common<R>[3],
    FIELD_ENTRY(7, t::ip_protocols, protocols),
    FIELD_ENTRY(5, t::direction, direction),
    FIELD_ENTRY(10, t::address_ranges, remote_addresses),
    FIELD_ENTRY(13, t::icmp_types, local_addresses),
    FIELD_ENTRY(15, t::actions, actions),
    FIELD_ENTRY(16, t::actions, actions),
    FIELD_ENTRY(17, t::actions, actions),
    FIELD_ENTRY(19, t::actions, actions),
    FIELD_ENTRY(20, t::actions, actions),
};
#undef R

// N is deduced from the array, so the count follows when entries are added or removed. The maps
// are static constants: the pointer stays valid and the caller must not free it. A null count is
// allowed.
template <size_t N>
const rule_field_entry* answer(const rule_field_entry (&map)[N], int* count) {
  if (count) *count = static_cast<int>(N);
  return map;
}

// The TCP maps name ports 8 and 11, the UDP maps 9 and 12.
template <class Base>
struct tcp_ids : Base {
  // Only static constants are added to Base, so the offsets taken through this type are those of
  // the rule class itself.
  static constexpr uint32_t remote_port_id = 8, local_port_id = 11;
};
template <class Base>
struct udp_ids : Base {
  static constexpr uint32_t remote_port_id = 9, local_port_id = 12;
};

}  // namespace

// Gives 16 entries; the remote ports carry id 8 and the local ports id 11.
const rule_field_entry* rule_firewall_tcp::get_field_map(int* count) const {
  return answer(firewall_ports<tcp_ids<rule_firewall_tcp>>, count);
}
// The same template as for TCP, but with port ids 9 and 12, so the two protocols' ports never
// share an id.
const rule_field_entry* rule_firewall_udp::get_field_map(int* count) const {
  return answer(firewall_ports<udp_ids<rule_firewall_udp>>, count);
}
const rule_field_entry* rule_firewall_icmp::get_field_map(int* count) const {
  return answer(icmp_map, count);
}
const rule_field_entry* rule_firewall_protocol::get_field_map(int* count) const {
  return answer(protocol_map, count);
}
// Takes its port ids from tcp_ids as the firewall TCP rule does, so ids 8 and 11 mean the same
// fields in both maps.
const rule_field_entry* rule_tdi_tcp::get_field_map(int* count) const {
  return answer(tdi_ports<tcp_ids<rule_tdi_tcp>>, count);
}
const rule_field_entry* rule_tdi_udp::get_field_map(int* count) const {
  return answer(tdi_ports<udp_ids<rule_tdi_udp>>, count);
}
