// One address item of a rule or an address filter, and its storage form.
#include <cstdlib>
#include <cstring>

#include "interfaces/addr_lists.h"

addr_mask::~addr_mask() {
  std::free(DNS);
}

void addr_mask::free(addr_mask* item) {
  delete item;
}

void addr_mask::reset() {
  std::free(DNS);
  DNS = nullptr;
  Addr = 0;
  Mask = 0;
  ShowMask = true;
}

bool addr_mask::assign(const serializable_object* other) {
  // Copying an item into itself would free the text it copies from.
  if (other == this) return true;
  reset();
  auto* item = dynamic_cast<const addr_mask*>(other);
  if (!item) return false;
  Addr = item->Addr;
  Mask = item->Mask;
  DNS = item->DNS ? strdup(item->DNS) : nullptr;
  ShowMask = item->ShowMask;
  return true;
}

int addr_mask::differs(const serializable_object* other) const {
  auto* item = dynamic_cast<const addr_mask*>(other);
  if (!item || Addr != item->Addr || Mask != item->Mask || ShowMask != item->ShowMask) return 1;
  if (!DNS && !item->DNS) return 0;
  if (!DNS) return 1;
  if (!item->DNS) return -1;
  return std::strcmp(DNS, item->DNS);
}

bool addr_mask::load(rule_storage* storage, rule_storage::section section) {
  reset();
  storage->get_value("Addr", section, &Addr, sizeof Addr, nullptr, storage_flag::read_value,
                     nullptr);
  storage->get_value("Mask", section, &Mask, sizeof Mask, nullptr, storage_flag::read_value,
                     nullptr);
  uint8_t show = 1;
  storage->get_value("ShowMask", section, &show, 1, nullptr, storage_flag::read_value, nullptr);
  ShowMask = show != 0;
  unsigned length = 0;
  if (storage->get_value("DNS", section, nullptr, 0, &length, storage_flag::read_value, nullptr) &&
      length > 0) {
    // One byte more than stored, so that a value written without its zero
    // still ends.
    auto* text = static_cast<char*>(std::calloc(size_t{length} + 1, 1));
    if (text &&
        storage->get_value("DNS", section, text, length, nullptr, storage_flag::read_value,
                           nullptr) &&
        text[0]) {
      DNS = text;
    } else {
      std::free(text);
    }
  }
  return true;
}

bool addr_mask::store(rule_storage* storage, rule_storage::section section) const {
  storage->set_value("Addr", section, &Addr, sizeof Addr, storage_flag::write_value);
  storage->set_value("Mask", section, &Mask, sizeof Mask, storage_flag::write_value);
  uint8_t show = ShowMask ? 1 : 0;
  storage->set_value("ShowMask", section, &show, 1, storage_flag::write_value);
  unsigned length = DNS ? static_cast<unsigned>(std::strlen(DNS)) + 1 : 0;
  storage->set_value("DNS", section, DNS, length, storage_flag::write_value);
  return true;
}
