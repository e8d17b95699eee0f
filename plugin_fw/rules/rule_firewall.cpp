// The packet-filter rule classes: addresses, ports, ICMP types, protocols.
#include <new>

#include "plugin_fw/rules/element_lists.h"
#include "plugin_fw/rules/rule_classes.h"

// Empties, copies, compares, loads and stores packet-filter rules in layers: rule_base's fields,
// then the address lists, then ports, ICMP types or protocols. Apart from reset, each override
// runs its parent's version before touching its own lists. That order matters in assign and load,
// because rule_base starts both with the virtual reset, which empties the object down to the
// leaf's lists; lists filled earlier would be lost. In differs, the parent's check of the exact
// class is what permits the casts that follow.
void rule_firewall_base::reset() {
  local_addresses.reset();
  remote_addresses.reset();
  rule_base::reset();
}

bool rule_firewall_base::assign(const serializable_object* other) {
  // Every level repeats this test: rule_base::assign answers true for the object itself, which
  // would not keep this level from copying its lists onto themselves.
  if (other == this) return true;
  if (!rule_base::assign(other)) return false;
  // A rule of the other family, such as a TDI one, has no matching lists. Its common fields are
  // copied, the address lists stay as the reset left them, and the answer is still true.
  if (auto* rule = dynamic_cast<const rule_firewall_base*>(other)) {
    local_addresses.assign(&rule->local_addresses);
    remote_addresses.assign(&rule->remote_addresses);
  }
  return true;
}

int rule_firewall_base::differs(const serializable_object* other) const {
  if (int d = rule_base::differs(other)) return d;
  // Equal classes from here on.
  auto* rule = static_cast<const rule_firewall_base*>(dynamic_cast<const rule_base*>(other));
  if (int d = local_addresses.differs(&rule->local_addresses)) return d;
  return remote_addresses.differs(&rule->remote_addresses);
}

bool rule_firewall_base::load(rule_storage* storage, rule_storage::section section) {
  rule_base::load(storage, section);
  for (auto [key, list] : {std::pair{"LocalAddrRanges", &local_addresses},
                           std::pair{"RemoteAddrRanges", &remote_addresses}}) {
    rule_storage::section sub = nullptr;
    // A missing section is no error: the list stays as the reset in rule_base::load left it, and
    // the loop goes on to the other one. Only a section that was opened is closed.
    if (!storage->open_section(key, section, &sub, storage_flag::read_value, nullptr)) continue;
    list->load(storage, sub);
    storage->close_section(sub);
  }
  return true;
}

bool rule_firewall_base::store(rule_storage* storage, rule_storage::section section) const {
  rule_base::store(storage, section);
  for (auto [key, list] : {std::pair{"LocalAddrRanges", &local_addresses},
                           std::pair{"RemoteAddrRanges", &remote_addresses}}) {
    rule_storage::section sub = nullptr;
    // A section that cannot be opened skips just this list; the other is still tried.
    if (!storage->open_section(key, section, &sub, storage_flag::open_for_writing, nullptr))
      continue;
    list->store(storage, sub);
    storage->close_section(sub);
  }
  return true;
}

void rule_firewall_with_ports::reset() {
  local_ports.clear();
  remote_ports.clear();
  rule_firewall_base::reset();
}

bool rule_firewall_with_ports::assign(const serializable_object* other) {
  if (other == this) return true;
  // The answer is not needed here, since the cast below decides. For a null other, both the call
  // and the cast fail, and the rule ends up empty.
  rule_firewall_base::assign(other);
  auto* rule = dynamic_cast<const rule_firewall_with_ports*>(other);
  // False can follow a partial copy. Assigning an ICMP rule to a TCP one has by now copied the
  // common fields and the addresses, and the ports stay empty.
  if (!rule) return false;
  copy_elements(local_ports, rule->local_ports);
  copy_elements(remote_ports, rule->remote_ports);
  return true;
}

int rule_firewall_with_ports::differs(const serializable_object* other) const {
  // Ports are compared only when class, common fields and addresses are all equal, so the first
  // difference found gives the answer.
  if (int d = rule_firewall_base::differs(other)) return d;
  auto* rule = static_cast<const rule_firewall_with_ports*>(dynamic_cast<const rule_base*>(other));
  if (int d = compare_elements(local_ports, rule->local_ports)) return d;
  return compare_elements(remote_ports, rule->remote_ports);
}

bool rule_firewall_with_ports::load(rule_storage* storage, rule_storage::section section) {
  // Must stay ahead of the port lists, as the reset it leads to clears them.
  rule_firewall_base::load(storage, section);
  load_elements(storage, section, "LocalPortRanges", "Port", local_ports);
  load_elements(storage, section, "RemotePortRanges", "Port", remote_ports);
  return true;
}

bool rule_firewall_with_ports::store(rule_storage* storage, rule_storage::section section) const {
  rule_firewall_base::store(storage, section);
  store_elements(storage, section, "LocalPortRanges", "Port", local_ports);
  store_elements(storage, section, "RemotePortRanges", "Port", remote_ports);
  return true;
}

rule_base* rule_firewall_tcp::create() {
  // The nothrow form gives the null that rule_factory promises when memory runs out, instead of an
  // exception.
  return new (std::nothrow) rule_firewall_tcp;
}
rule_base* rule_firewall_udp::create() {
  return new (std::nothrow) rule_firewall_udp;
}

void rule_firewall_icmp::reset() {
  icmp_types.clear();
  // The chain goes on upwards from here to rule_base::reset, which clears texts, numbers and
  // identifier.
  rule_firewall_base::reset();
}

bool rule_firewall_icmp::assign(const serializable_object* other) {
  if (other == this) return true;
  rule_firewall_base::assign(other);
  auto* rule = dynamic_cast<const rule_firewall_icmp*>(other);
  // A TCP rule gets this far with its common fields and addresses copied; the types stay empty and
  // the answer is false.
  if (!rule) return false;
  copy_elements(icmp_types, rule->icmp_types);
  return true;
}

int rule_firewall_icmp::differs(const serializable_object* other) const {
  // A result of 0 proves that other is a rule_firewall_icmp, which the unchecked static_cast below
  // depends on.
  if (int d = rule_firewall_base::differs(other)) return d;
  auto* rule = static_cast<const rule_firewall_icmp*>(dynamic_cast<const rule_base*>(other));
  return compare_elements(icmp_types, rule->icmp_types);
}

bool rule_firewall_icmp::load(rule_storage* storage, rule_storage::section section) {
  rule_firewall_base::load(storage, section);
  // The section and element names here must match those in store, or saved types would not be
  // found again.
  load_elements(storage, section, "IcmpTypes", "IcmpType", icmp_types);
  return true;
}

bool rule_firewall_icmp::store(rule_storage* storage, rule_storage::section section) const {
  rule_firewall_base::store(storage, section);
  store_elements(storage, section, "IcmpTypes", "IcmpType", icmp_types);
  return true;
}

rule_base* rule_firewall_icmp::create() {
  return new (std::nothrow) rule_firewall_icmp;
}

void rule_firewall_protocol::reset() {
  protocols.clear();
  rule_firewall_base::reset();
}

bool rule_firewall_protocol::assign(const serializable_object* other) {
  if (other == this) return true;
  rule_firewall_base::assign(other);
  auto* rule = dynamic_cast<const rule_firewall_protocol*>(other);
  // Only another protocol-list rule passes, even though the common fields and addresses of any
  // packet-filter rule have been taken over by now.
  if (!rule) return false;
  copy_elements(protocols, rule->protocols);
  return true;
}

int rule_firewall_protocol::differs(const serializable_object* other) const {
  if (int d = rule_firewall_base::differs(other)) return d;
  auto* rule = static_cast<const rule_firewall_protocol*>(dynamic_cast<const rule_base*>(other));
  return compare_elements(protocols, rule->protocols);
}

bool rule_firewall_protocol::load(rule_storage* storage, rule_storage::section section) {
  rule_firewall_base::load(storage, section);
  load_elements(storage, section, "IpProtocols", "Protocol", protocols);
  return true;
}

bool rule_firewall_protocol::store(rule_storage* storage, rule_storage::section section) const {
  rule_firewall_base::store(storage, section);
  store_elements(storage, section, "IpProtocols", "Protocol", protocols);
  return true;
}

rule_base* rule_firewall_protocol::create() {
  return new (std::nothrow) rule_firewall_protocol;
}
