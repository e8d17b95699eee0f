// The firewall rule classes: packet-filter rules of TCP, UDP, ICMP and other
// IP protocols and application-level (TDI) rules of TCP and UDP. Including
// this header registers the six leaf classes with the module's
// dyncreate_manager while the module's static objects are built.
#pragma once

#include <cstdint>

#include "interfaces/addr_lists.h"
#include "interfaces/cloneable_list.h"
#include "plugin_fw/rules/dyncreate_manager.h"
#include "plugin_fw/rules/rule_base.h"

// The two bounds of one port range, kept, stored and compared as one
// 4-byte block.
struct port_range {
  // Both bounds take part in comparison and storage as raw bytes, so their order and width are
  // part of the stored form.
  uint16_t bounds[2];
};
// Two bounds of 2 bytes make 4. A wider bound or added padding would no longer match port ranges
// already in storage, so the build stops instead.
static_assert(sizeof(port_range) == 4);
using icmp_type = uint16_t;

// The layer shared by the four packet-filter leaves. It leaves get_field_map pure, so it cannot be
// created itself. Its overrides extend those of rule_base and call them, and a subclass with more
// lists has to do the same with these.
class rule_firewall_base : public rule_base {
 public:
  addr_ranges_list local_addresses;   // "LocalAddrRanges"
  addr_ranges_list remote_addresses;  // "RemoteAddrRanges"

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;
};

// Adds the port lists that TCP and UDP have in common. The leaves below it hold no data of their
// own, so a new list added here needs a line in each of the five overrides.
class rule_firewall_with_ports : public rule_firewall_base {
 public:
  _cloneable_list_t<port_range> local_ports;   // "LocalPortRanges"
  _cloneable_list_t<port_range> remote_ports;  // "RemotePortRanges"

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;
};

// Differs from the UDP class only in its field map, protocol number and factory. With no fields of
// its own it inherits reset, assign, differs, load and store unchanged.
class rule_firewall_tcp : public rule_firewall_with_ports {
 public:
  const rule_field_entry* get_field_map(int* count) const override;
  int16_t get_ip_protocol() const override { return 6; }
  static rule_base* create();
};

// Its layout of fields matches the TCP class, so assign copies fully between the two, while
// differs still tells them apart by class.
class rule_firewall_udp : public rule_firewall_with_ports {
 public:
  const rule_field_entry* get_field_map(int* count) const override;
  int16_t get_ip_protocol() const override { return 17; }
  static rule_base* create();
};

// Derives from the address layer directly, since ICMP has no ports; a list of 16-bit ICMP types
// takes their place.
class rule_firewall_icmp : public rule_firewall_base {
 public:
  _cloneable_list_t<icmp_type> icmp_types;  // "IcmpTypes"

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;
  const rule_field_entry* get_field_map(int* count) const override;
  int16_t get_ip_protocol() const override { return 1; }
  static rule_base* create();
};

// Covers a list of IP protocols instead of a single one. get_ip_protocol therefore answers 0 here,
// which is neither a leaf's own number such as 6 or 17 nor the base class's -1 for none.
class rule_firewall_protocol : public rule_firewall_base {
 public:
  _cloneable_list_t<unsigned short> protocols;  // "IpProtocols"

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;
  const rule_field_entry* get_field_map(int* count) const override;
  int16_t get_ip_protocol() const override { return 0; }
  static rule_base* create();
};

// The root of the application-level rules, with remote addresses only. It is a sibling of
// rule_firewall_base, not a subclass, so casts between the two families fail and a copy from one
// to the other carries just the rule_base fields.
class rule_tdi_base : public rule_base {
 public:
  addr_ranges_list remote_addresses;  // "RemoteAddrRanges"

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;
};

// Uses the same storage keys for ports as rule_firewall_with_ports, but the two classes share no
// code: a change to the port format has to be made in both.
class rule_tdi_with_port : public rule_tdi_base {
 public:
  _cloneable_list_t<port_range> local_ports;   // "LocalPortRanges"
  _cloneable_list_t<port_range> remote_ports;  // "RemotePortRanges"

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;
};

// Answers 6 like rule_firewall_tcp, so the protocol number alone does not tell an
// application-level rule from a packet-filter one.
class rule_tdi_tcp : public rule_tdi_with_port {
 public:
  const rule_field_entry* get_field_map(int* count) const override;
  int16_t get_ip_protocol() const override { return 6; }
  static rule_base* create();
};

class rule_tdi_udp : public rule_tdi_with_port {
 public:
  const rule_field_entry* get_field_map(int* count) const override;
  int16_t get_ip_protocol() const override { return 17; }
  static rule_base* create();
};

// Registers the six leaf classes under their names, in their order.
bool register_rule_classes();

// Being static, this constant exists once in each source file that includes the header, and each
// copy calls register_rule_classes at start-up. Registration therefore has to bear being repeated
// within one module.
[[maybe_unused]] static const bool rule_classes_registered = register_rule_classes();
