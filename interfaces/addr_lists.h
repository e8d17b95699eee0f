// The address lists of firewall rules and of hb_log's address filter: one
// address item (address, mask, the host name the user typed) and a list of
// them, both persisting in a rule_storage. hb_log, the plug-in framework's
// rule model and hb_ctrls link their one implementation, the addr_lists
// library; hb_cmn's address dialog reaches a list only through its
// serializable_object operations.
#pragma once

#include <cstdint>

#include "base/list.h"
#include "interfaces/serializable_object.h"

// One address range: the addresses whose bits under Mask equal Addr's. In a
// storage section: "Addr" (4 bytes, memory order), "Mask" (4), "ShowMask"
// (1) and "DNS" (the text with its zero; 0 bytes when there is none).
struct addr_mask : public serializable_object {
  uint32_t Addr = 0;
  uint32_t Mask = 0;
  char* DNS = nullptr;  // owned, null when none
  bool ShowMask = true;

  addr_mask() = default;
  addr_mask(const addr_mask&) = delete;
  addr_mask& operator=(const addr_mask&) = delete;
  virtual ~addr_mask();

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;

  // The list's free function: deletes an item.
  static void free(addr_mask* item);
};

// An owning list of address items; in a storage, one "Addr" subsection per
// item in list order.
class addr_ranges_list : public _list_t<addr_mask*, &addr_mask::free>, public serializable_object {
 public:
  addr_ranges_list() = default;
  ~addr_ranges_list() override = default;

  void reset() override;
  bool assign(const serializable_object* other) override;
  int differs(const serializable_object* other) const override;
  bool load(rule_storage* storage, rule_storage::section section) override;
  bool store(rule_storage* storage, rule_storage::section section) const override;
};
