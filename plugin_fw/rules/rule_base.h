// The firewall rule model's base class: a rule's name, description,
// category, identifier, direction, actions and enable bits, and the field
// map by which callers look rule fields up. Plug-ins derive their own rule
// classes from it and add their virtual operations after get_ip_protocol.
#pragma once

#include <cstdint>

#include <windows.h>

#include "interfaces/reference_counter.h"
#include "interfaces/serializable_object.h"

// One entry of a rule class's field map.
struct rule_field_entry {
  uint32_t id;
  uint32_t type;    // rule_field_type
  uint32_t offset;  // of the member from the start of the object
  uint32_t reserved;
};

namespace rule_field_type {
constexpr uint32_t text = 0;
constexpr uint32_t rule_id = 1;
constexpr uint32_t direction = 2;
constexpr uint32_t address_ranges = 3;
constexpr uint32_t port_ranges = 4;
constexpr uint32_t ip_protocols = 5;
constexpr uint32_t icmp_types = 6;
constexpr uint32_t direction_second = 7;
constexpr uint32_t actions = 8;
}  // namespace rule_field_type

class rule_base : public reference_counter_impl, public serializable_object {
 public:
  // Texts are UTF-16 with their zero; null when there is none.
  char16_t* name = nullptr;         // "RuleName"
  char16_t* description = nullptr;  // "RuleDescr"
  char16_t* category = nullptr;     // "RuleCategory"
  uint32_t actions = 0;             // "Actions"
  uint32_t direction = 0;           // "Direction"
  GUID rule_id{};                   // "RuleID"; nil until create_id or a load
  uint32_t enable_mask = 0;         // "RuleEnableMask"

  rule_base() = default;
  ~rule_base() override;

  // A new identifier from the system's generator; answers its status.
  virtual HRESULT create_id();
  // Sets or clears bit (bit % 32) of enable_mask.
  virtual void set_enable_bit(unsigned bit, bool on);
  virtual const rule_field_entry* get_field_map(int* count) const = 0;
  // The IP protocol the class filters; -1 for none.
  virtual int16_t get_ip_protocol() const;

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;
};

// The registry's factory of one class: a new object with one reference, or
// null when memory runs out.
using rule_factory = rule_base* (*)();

// The bounded copy of the plug-ins' fixed-size text fields: nothing for a
// count of 0, an empty dest for a null source, else at most count - 1 bytes
// of source, zero-padded to count bytes. Answers dest.
char* safe_mbsnbcpy(char* dest, const char* source, int count);
