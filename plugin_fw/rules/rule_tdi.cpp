// The application-level (TDI) rule classes: remote addresses and ports.
#include <new>

#include "plugin_fw/rules/element_lists.h"
#include "plugin_fw/rules/rule_classes.h"

// Does for application-level rules what the packet-filter classes do for theirs, with one address
// list, the remote one, and two port lists. Calls climb from the leaf to rule_base, and each layer
// adds its lists after its parent has finished; reset alone works on its own lists first. Both
// assign and load reach the virtual reset in rule_base, so the lists are empty before they are
// filled.
void rule_tdi_base::reset() {
  remote_addresses.reset();
  rule_base::reset();
}

bool rule_tdi_base::assign(const serializable_object* other) {
  if (other == this) return true;
  if (!rule_base::assign(other)) return false;
  // A packet-filter rule fails this cast although it has remote addresses too, because its list
  // belongs to an unrelated class. Only the common fields are copied then, and the answer is true.
  if (auto* rule = dynamic_cast<const rule_tdi_base*>(other))
    remote_addresses.assign(&rule->remote_addresses);
  return true;
}

int rule_tdi_base::differs(const serializable_object* other) const {
  // Zero means the same exact class, so the cast below cannot miss.
  if (int d = rule_base::differs(other)) return d;
  auto* rule = static_cast<const rule_tdi_base*>(dynamic_cast<const rule_base*>(other));
  return remote_addresses.differs(&rule->remote_addresses);
}

bool rule_tdi_base::load(rule_storage* storage, rule_storage::section section) {
  rule_base::load(storage, section);
  rule_storage::section sub = nullptr;
  // Without the section the list keeps its state after the reset in rule_base::load.
  if (storage->open_section("RemoteAddrRanges", section, &sub, storage_flag::read_value, nullptr)) {
    remote_addresses.load(storage, sub);
    storage->close_section(sub);
  }
  return true;
}

bool rule_tdi_base::store(rule_storage* storage, rule_storage::section section) const {
  rule_base::store(storage, section);
  rule_storage::section sub = nullptr;
  if (storage->open_section("RemoteAddrRanges", section, &sub, storage_flag::open_for_writing,
                            nullptr)) {
    remote_addresses.store(storage, sub);
    storage->close_section(sub);
  }
  return true;
}

void rule_tdi_with_port::reset() {
  local_ports.clear();
  remote_ports.clear();
  rule_tdi_base::reset();
}

bool rule_tdi_with_port::assign(const serializable_object* other) {
  if (other == this) return true;
  rule_tdi_base::assign(other);
  auto* rule = dynamic_cast<const rule_tdi_with_port*>(other);
  // Here a packet-filter TCP rule is refused, but its name, actions and other common fields have
  // already been copied. A TDI UDP rule is accepted by a TDI TCP one, ports included.
  if (!rule) return false;
  copy_elements(local_ports, rule->local_ports);
  copy_elements(remote_ports, rule->remote_ports);
  return true;
}

int rule_tdi_with_port::differs(const serializable_object* other) const {
  if (int d = rule_tdi_base::differs(other)) return d;
  auto* rule = static_cast<const rule_tdi_with_port*>(dynamic_cast<const rule_base*>(other));
  if (int d = compare_elements(local_ports, rule->local_ports)) return d;
  return compare_elements(remote_ports, rule->remote_ports);
}

bool rule_tdi_with_port::load(rule_storage* storage, rule_storage::section section) {
  // Has to run before the ports are read, because it empties both port lists through the virtual
  // reset.
  rule_tdi_base::load(storage, section);
  load_elements(storage, section, "LocalPortRanges", "Port", local_ports);
  load_elements(storage, section, "RemotePortRanges", "Port", remote_ports);
  return true;
}

bool rule_tdi_with_port::store(rule_storage* storage, rule_storage::section section) const {
  rule_tdi_base::store(storage, section);
  store_elements(storage, section, "LocalPortRanges", "Port", local_ports);
  store_elements(storage, section, "RemotePortRanges", "Port", remote_ports);
  return true;
}

rule_base* rule_tdi_tcp::create() {
  // Answers null, not an exception, when there is no memory, as rule_factory requires.
  return new (std::nothrow) rule_tdi_tcp;
}
rule_base* rule_tdi_udp::create() {
  return new (std::nothrow) rule_tdi_udp;
}
